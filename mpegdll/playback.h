// One run of playback: a thread that decodes a stream from a start to an end
// position and hands the audio to an output, and what the calling thread
// and that thread share about it.
//
// While a Playback exists its thread owns the Decoder (and through it the
// stream's callbacks) and the AudioOutput; the calling thread touches
// neither until the Playback is destroyed. Everything else they share is
// guarded by one mutex. The calling thread's requests (pause, seek,
// priority, stop) are taken up by the thread between two blocks of audio
// (a block is what one frame or a few decode to: 26 to 100 ms of sound), or
// at once while it is paused.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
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
  // cannot seek, by decoding up to it), plays to range.end, drains the
  // output, closes it, and then stores 1 into *end_flag (unless null).
  Playback(Decoder& decoder, std::unique_ptr<AudioOutput> output, Range range, std::uint8_t* end_flag,
           int priority_level);
  // Stop()s.
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // Stops the thread and waits for it: from then on the end flag is not
  // written, and the decoder is the caller's again. Position() then tells
  // where playback stopped.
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

 private:
  // What the calling thread asked for, as the thread takes it up.
  struct Requests {
    bool stop = false;
    bool paused = false;
    bool seek = false;
    std::int64_t seek_target = 0;
    int priority_level = 0;
    std::uint64_t seek_count = 0;
  };

  void Run(std::unique_ptr<AudioOutput> output);
  // Plays until the end of the range; false when stopped.
  bool PlayRange(AudioOutput& output);
  Requests TakeRequests();
  // Waits while paused, taking up priority changes; the requests that ended
  // the wait.
  Requests WaitWhilePaused(int& applied_level);
  void ApplyPriority(int level, int& applied_level);
  void Publish(std::int64_t position, std::uint64_t seek_count);

  Decoder& decoder_;
  const Range range_;
  std::uint8_t* const end_flag_;
  int base_nice_ = 0;  // the thread's nice value before any priority was set

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  // Guarded by mutex_.
  bool stop_ = false;
  bool paused_ = false;
  bool seek_pending_ = false;
  std::int64_t seek_target_ = 0;
  std::uint64_t seek_count_ = 0;  // seeks asked for so far
  int priority_level_;
  std::int64_t position_;
  int bitrate_;
  bool ended_ = false;

  std::thread thread_;  // last: started once everything above is set
};

}  // namespace websaver::mpegdll
