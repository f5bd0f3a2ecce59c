// Where decoded audio goes: the default audio output or a WAV file, both
// through libout123. An AudioOutput is opened on the calling thread and then
// used only by the playback thread it is handed to.
//
// A device may block in any call after Open for as long as it likes (a
// hung sound server, a pipe nobody reads); a WAV file only for as long as
// its file system takes to write.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "mpegdll/background_writer.h"

struct out123_struct;

namespace websaver::mpegdll {

class AudioOutput {
 public:
  // Opens `device` (MPEGDLL_DEVICE_DEFAULT, or MPEGDLL_DEVICE_WAV_FILE at
  // `file_name`) for 16-bit samples at `rate` with `channels`; null when the
  // device cannot take them. A WAV file is made anew. The descriptors the
  // device opens are close-on-exec, so that no process started later keeps
  // them open.
  static std::unique_ptr<AudioOutput> Open(int device, const std::string& file_name, long rate, int channels);
  // Closes the device; a WAV file gets its final header here.
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Hands `bytes` over, waiting while the device is busy. False when the
  // device failed. A WAV file gathers what it is handed in large blocks
  // and writes them on a thread of its own, so that a file takes few system
  // calls and is written while decoding goes on; what it holds counts as
  // played, and is written before any drain, drop, pause or close: a file's
  // Play returns once it has a copy, and waits only for the file.
  bool Play(const unsigned char* data, std::size_t bytes);
  bool WritesAFile() const { return file_writer_ != nullptr; }
  // Waits until what was handed over has been played.
  void Drain();
  // Discards what was handed over and not played yet.
  void Drop();
  // Stops the device for a pause (a sound server's stream is let go) and
  // takes it up again.
  void Pause();
  void Continue();

 private:
  explicit AudioOutput(out123_struct* handle) : handle_(handle) {}
  bool Write(const unsigned char* data, std::size_t bytes);
  // Writes what a WAV file's writer holds, and waits until it is written.
  bool Flush();

  out123_struct* handle_;
  // Only for a WAV file.
  std::unique_ptr<BackgroundWriter> file_writer_;
};

}  // namespace websaver::mpegdll
