// One run of playback: a thread that decodes a stream from a start to an end
// position and hands the audio to an output, and what the calling thread
// and that thread share about it.
//
// The thread uses the Decoder (and through it the stream's callbacks) only
// between two looks at the stop request, and never after it saw one; the
// calling thread touches the Decoder again once Stop() returned. The
// AudioOutput is the thread's alone. The calling thread's requests (pause,
// seek, priority, stop) are taken up by the thread between two blocks of
// audio (a block is what one frame or a few decode to: 26 to 100 ms of
// sound), or at once while it is paused.
//
// A device may take for ever to take samples, drain or close (a sound
// server that hangs, a sink that vanished, a pipe nobody reads). So the
// thread writes to a device from a copy of the samples, out of the
// decoder's memory, and a Stop that finds it in the device waits for it
// only for a moment: then it leaves the thread behind, owning its output,
// its samples and its share of the state, to end on its own whenever the
// device lets it go. A WAV file's writer copies the samples at once and is
// handed the decoder's memory straight away.
//
// Every method runs on the calling thread and waits for the playback thread
// only as long as it takes to decode a block (a read of the stream that
// blocks holds it up), apart from Stop's moment for the device.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace websaver::mpegdll {

class AudioOutput;
class Decoder;

class Playback {
 public:
  struct Range {
    std::int64_t start = 0;  // the first sample
    std::int64_t end = -1;   // the sample after the last, -1 for the stream's end
  };

  // Starts the thread. It moves `decoder` to range.start (on a stream that
  // cannot seek, by decoding up to it) and plays to range.end. Once the
  // last sample was handed to a device it stores 1 into *end_flag (unless
  // null) and then drains and closes the device; a WAV file is drained and
  // closed (made complete) first.
  Playback(Decoder& decoder, std::unique_ptr<AudioOutput> output, Range range, std::uint8_t* end_flag,
           int priority_level);
  // Stop()s.
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // Stops the thread: from then on the end flag is not written, and the
  // decoder is the caller's again. Waits for a read of the stream in
  // progress, and for the output to stop and close for up to kDeviceGrace;
  // an output that takes longer is left to the thread, which is let go.
  // Position() then tells where playback stopped.
  void Stop();
  void Pause();
  void Resume();
  // Goes on from `sample` (within the stream); ends at once at or past the
  // end of the range. Only for a seekable decoder.
  void SeekTo(std::int64_t sample);
  void SetPriority(int level);

  // The end was reached and the end flag set.
  bool Ended() const;
  // The sample after the last one handed to the output.
  std::int64_t Position() const;
  // Of the frame decoded last, in kbit/s.
  int Bitrate() const;

  // How long Stop waits for the output to stop and close.
  static constexpr std::chrono::milliseconds kDeviceGrace{120};

 private:
  struct State;
  class Worker;

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace websaver::mpegdll
