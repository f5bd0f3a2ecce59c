// The module's one player: the stream it has open, the player mode, and the
// entry points of mpegdll.h as methods. Each method returns 0 or an
// MPEGDLL_ERROR_ code (or the value asked for, with the code in `error`).
//
// All methods run on the calling thread. Playback runs on the thread of a
// Playback, which the Player starts and always stops before it touches the
// decoder or the stream again; a stop hands them back even when the thread
// is left behind in a device that does not let go.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mpegdll/decoder.h"
#include "mpegdll/mpegdll.h"
#include "mpegdll/playback.h"
#include "mpegdll/stream_source.h"

namespace websaver::mpegdll {

class Player {
 public:
  Player() = default;
  ~Player() { Close(); }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  int OpenFile(const char* file_name);
  int OpenStream(const StreamCallbacks& callbacks);
  int Close();

  int Play(std::int32_t start_ms, std::int32_t end_ms, std::uint8_t* end_flag);
  int Restart();
  int Stop();
  int Pause(bool resume);
  int Seek(std::int32_t position_ms);
  int ResetPlayerMode();

  int SetOutputDevice(int device, const char* output_name);
  int SetPriority(int level);

  int Mode() const;
  std::int32_t Frequency(int& error) const;
  std::int32_t Bitrate(int& error) const;
  std::int32_t Layer(int& error) const;
  std::int32_t CurrentPos(int& error) const;
  std::int32_t Length(int& error) const;

  // Back to the state of a new Player.
  void Reset();

 private:
  // What a Play asked for, for Restart to ask again.
  struct PlayRequest {
    Playback::Range range;
    std::uint8_t* end_flag = nullptr;
  };

  // Starts playback of `request` from the decoder's stream.
  int Start(const PlayRequest& request);
  // Stops the playback thread, keeping its position.
  void StopPlayback();
  // Starts a non-seekable stream over when `sample` lies behind the decoder.
  int Rewind(std::int64_t sample);
  bool IsOpen() const { return decoder_ != nullptr; }
  bool Ended() const { return playback_ && playback_->Ended(); }
  std::int64_t SamplesFor(std::int32_t ms) const;
  std::int32_t MsFor(std::int64_t samples) const;

  int device_ = MPEGDLL_DEVICE_DEFAULT;
  std::string output_name_;
  int priority_level_ = 0;

  // The stream's source comes before its decoder, which reads through it.
  std::unique_ptr<StreamSource> source_;
  std::unique_ptr<Decoder> decoder_;
  std::unique_ptr<Playback> playback_;
  int layer_ = 0;  // of the first frame: the decoder is the playback thread's while it plays
  bool paused_ = false;
  std::int64_t position_ = 0;  // while no playback runs
  bool played_ = false;        // Play was called since Open
  PlayRequest last_play_;
};

}  // namespace websaver::mpegdll
