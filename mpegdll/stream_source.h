// A stream the module's caller supplies through the six callbacks of
// mpegdll.h, and the read and lseek functions that let libmpg123 read it.
//
// A StreamSource is used by one thread at a time: the decoder's reads and
// seeks come from whichever thread owns the decoder, Open, Restart and Close
// from the calling thread while no playback runs.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mpegdll/mpegdll.h"
#include "mpegdll/wave_header.h"

namespace websaver::mpegdll {

struct StreamCallbacks {
  MpegOpenStreamProc open_stream = nullptr;
  MpegCloseStreamProc close_stream = nullptr;
  MpegRestartStreamProc restart_stream = nullptr;
  MpegReadStreamProc read_stream = nullptr;
  MpegSeekStreamProc seek_stream = nullptr;
  MpegGetStreamSizeProc get_stream_size = nullptr;
  void* user = nullptr;
};

class StreamSource {
 public:
  explicit StreamSource(const StreamCallbacks& callbacks) : callbacks_(callbacks) {}
  // Calls close-stream when the stream was opened and is not closed yet.
  ~StreamSource();
  StreamSource(const StreamSource&) = delete;
  StreamSource& operator=(const StreamSource&) = delete;

  // Calls open-stream, then get-stream-size. False when there is no
  // read-stream callback to read it with.
  bool Open();
  // Calls close-stream, once.
  void Close();
  // Asks restart-stream to start over from the first byte; false when it
  // did not (or there is none).
  bool Restart();

  // Neither flagged non-seekable nor without a seek-stream callback.
  bool Seekable() const { return !nonseekable_ && callbacks_.seek_stream != nullptr; }
  // The size get-stream-size told, or -1.
  std::int64_t Size() const { return size_; }
  // The stream's first bytes, as far as they were read so far (up to
  // kWaveHeadSize): what kind of file the stream holds.
  std::string_view Head() const { return std::string_view(reinterpret_cast<const char*>(head_.data()), head_size_); }

  // The reader functions for mpg123_replace_reader_handle; the handle is the
  // StreamSource. They behave as POSIX read and lseek do.
  static ssize_t Read(void* handle, void* buffer, std::size_t bytes);
  static off_t Seek(void* handle, off_t offset, int whence);

 private:
  StreamCallbacks callbacks_;
  void* context_ = nullptr;
  bool opened_ = false;
  bool nonseekable_ = false;
  std::int64_t size_ = -1;
  std::int64_t position_ = 0;  // -1 after a failed seek
  std::array<unsigned char, kWaveHeadSize> head_{};
  std::size_t head_size_ = 0;
};

}  // namespace websaver::mpegdll
