// One MPEG audio stream opened in libmpg123: its format, its length, and
// 16-bit PCM decoded from it.
//
// A Decoder is used by one thread at a time (the calling thread, or the
// playback thread while it plays); it does no locking of its own. Sample
// positions count PCM frames (one sample per channel) from the stream's
// first, with the encoder's delay and padding left out when an Info tag
// tells them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct mpg123_handle_struct;

namespace websaver::mpegdll {

class StreamSource;

class Decoder {
 public:
  // Opens the regular file at `path`. Null, with `error` set to an
  // MPEGDLL_ERROR_ code, when it cannot be opened or holds no MPEG audio
  // frame near its start.
  static std::unique_ptr<Decoder> OpenFile(const char* path, int& error);
  // Reads `source`, which is open and must outlive the Decoder. Null as for
  // OpenFile. Reads and seeks of the stream go through the source's
  // callbacks.
  static std::unique_ptr<Decoder> OpenStream(StreamSource& source, int& error);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // The output format: the first frame's rate and channel count, kept for
  // the whole stream (libmpg123 converts frames that differ).
  long Rate() const { return rate_; }
  int Channels() const { return channels_; }
  std::size_t BytesPerSample() const { return static_cast<std::size_t>(channels_) * 2; }

  // Of the frame parsed last: MPEG layer, bit rate in kbit/s.
  int Layer() const;
  int Bitrate() const;

  // Length in samples, or -1 when unknown.
  std::int64_t Length() const { return length_; }
  bool Seekable() const { return seekable_; }
  // The position of the sample the next Read starts with.
  std::int64_t Tell() const;
  // Moves to `sample`, which is within 0 and Length(). 0, or the
  // MPEGDLL_ERROR_ code of the failure.
  int SeekTo(std::int64_t sample);

  // Decodes the next samples and points `data` at them, in the decoder's
  // own memory, which holds them until the next Read or SeekTo; returns
  // the number of bytes, 0 at the stream's end. A stream that cannot be
  // decoded further ends where it fails.
  std::size_t Read(const unsigned char** data);

 private:
  Decoder(mpg123_handle_struct* handle, int fd);
  // Reads the first frame, fixes the output format, makes sure the stream
  // is MPEG audio and learns its length.
  int Start(bool seekable, std::int64_t size);
  // Decodes the first blocks into pending_; false when they do not look
  // like MPEG audio.
  bool DecodeFirstBlocks();

  mpg123_handle_struct* handle_;
  int fd_;  // the file's descriptor, -1 for a stream
  // What Start decoded to make sure the stream is MPEG audio, for the first
  // Read to return; pending_returned_ once it has.
  std::vector<unsigned char> pending_;
  bool pending_returned_ = false;
  long rate_ = 0;
  int channels_ = 0;
  bool seekable_ = false;
  std::int64_t length_ = -1;
  bool ended_ = false;   // the stream's end was decoded
  bool broken_ = false;  // decoding failed
};

}  // namespace websaver::mpegdll
