#include "mpegdll/decoder.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "mpegdll/mpegdll.h"
#include "mpegdll/stream_source.h"
#include "mpegdll/wave_header.h"

namespace websaver::mpegdll {
namespace {

// How far the decoder looks for the next frame when the stream is damaged,
// and for the first one behind junk at the start: without a frame within
// that many bytes the input is not MPEG audio. (libmpg123's default, which
// bounds the work spent on garbage.)
constexpr long kResyncLimit = 1024;

// Data that is not MPEG audio can hold bytes that pass for a few frame
// headers in a row, PCM samples close to silence above all. So a stream
// counts as MPEG audio only once its first blocks (about a frame each)
// decode without an error, without a search for the next frame and without
// a change of layer, rate or channels, or it ends before.
constexpr int kBlocksToTrust = 4;
constexpr int kFreeFormatBlocksToTrust = 32;

// Counting the frames of a stream without an Info tag makes its length
// exact, at the cost of reading it once more; bigger streams keep the
// estimate from their size.
constexpr std::int64_t kLargestStreamToScan = std::int64_t{64} << 20;

// Reads that make no sound in a row before a stream counts as ended, so a
// stream that only ever yields empty frames cannot keep playback busy.
constexpr int kMostEmptyReads = 1000;

struct HandleDeleter {
  void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using HandlePtr = std::unique_ptr<mpg123_handle, HandleDeleter>;

HandlePtr NewHandle(int& error) {
  int result = MPG123_OK;
  HandlePtr handle(mpg123_new(nullptr, &result));
  if (!handle) {
    error = MPEGDLL_ERROR_DECODER;
    return nullptr;
  }
  // No messages on standard error; ID3v2 tags are skipped unread, so a huge
  // one costs no memory. The seek buffer lets the decoder look ahead on a
  // stream it cannot seek in, which it needs to tell MPEG audio from data
  // that only happens to contain a frame header. No search for the next
  // frame after a damaged one until the first blocks are decoded.
  mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2 | MPG123_SEEKBUFFER | MPG123_NO_RESYNC,
               0);
  mpg123_param(handle.get(), MPG123_RESYNC_LIMIT, kResyncLimit, 0);
  return handle;
}

// The module's error for a failed libmpg123 call.
int ErrorFor(mpg123_handle* handle) {
  switch (mpg123_errcode(handle)) {
    case MPG123_OUT_OF_MEM:
    case MPG123_BAD_HANDLE:
    case MPG123_BAD_PARS:
    case MPG123_NO_BUFFERS:
      return MPEGDLL_ERROR_DECODER;
    case MPG123_NO_SEEK:
    case MPG123_NO_SEEK_FROM_END:
      return MPEGDLL_ERROR_NOT_SEEKABLE;
    default:
      return MPEGDLL_ERROR_INPUT;
  }
}

}  // namespace

std::unique_ptr<Decoder> Decoder::OpenFile(const char* path, int& error) {
  error = MPEGDLL_ERROR_INPUT;
  if (!path || !*path) return nullptr;
  // The descriptor is ours rather than libmpg123's so that it is not
  // inherited by the processes the program starts.
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status;
  char head[kWaveHeadSize];
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const ssize_t head_size = regular ? pread(fd, head, sizeof head, 0) : -1;
  if (head_size < 0 || IsWaveOfOtherAudio(std::string_view(head, static_cast<std::size_t>(head_size)))) {
    close(fd);
    return nullptr;
  }
  HandlePtr handle = NewHandle(error);
  if (!handle || mpg123_open_fd(handle.get(), fd) != MPG123_OK) {
    if (handle) error = MPEGDLL_ERROR_INPUT;
    close(fd);
    return nullptr;
  }
  std::unique_ptr<Decoder> decoder(new Decoder(handle.release(), fd));
  error = decoder->Start(true, status.st_size);
  if (error != MPEGDLL_OK) return nullptr;
  return decoder;
}

std::unique_ptr<Decoder> Decoder::OpenStream(StreamSource& source, int& error) {
  HandlePtr handle = NewHandle(error);
  if (!handle) return nullptr;
  if (!source.Seekable()) mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_NO_PEEK_END, 0);
  if (mpg123_replace_reader_handle(handle.get(), &StreamSource::Read, &StreamSource::Seek, nullptr) != MPG123_OK) {
    error = MPEGDLL_ERROR_DECODER;
    return nullptr;
  }
  if (mpg123_open_handle(handle.get(), &source) != MPG123_OK) {
    error = MPEGDLL_ERROR_INPUT;
    return nullptr;
  }
  std::unique_ptr<Decoder> decoder(new Decoder(handle.release(), -1));
  if (source.Size() >= 0) mpg123_set_filesize(decoder->handle_, source.Size());
  error = decoder->Start(source.Seekable(), source.Size());
  if (error == MPEGDLL_OK && IsWaveOfOtherAudio(source.Head())) error = MPEGDLL_ERROR_INPUT;
  if (error != MPEGDLL_OK) return nullptr;
  return decoder;
}

Decoder::Decoder(mpg123_handle* handle, int fd) : handle_(handle), fd_(fd) {}

Decoder::~Decoder() {
  mpg123_close(handle_);
  mpg123_delete(handle_);
  if (fd_ >= 0) close(fd_);
}

int Decoder::Start(bool seekable, std::int64_t size) {
  int encoding = 0;
  if (mpg123_getformat(handle_, &rate_, &channels_, &encoding) != MPG123_OK || rate_ <= 0 || channels_ < 1 ||
      channels_ > 2) {
    return mpg123_errcode(handle_) == MPG123_OUT_OF_MEM ? MPEGDLL_ERROR_DECODER : MPEGDLL_ERROR_INPUT;
  }
  // One output format for the whole stream, so that the output device never
  // has to change format half-way.
  mpg123_format_none(handle_);
  if (mpg123_format(handle_, rate_, channels_ == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK) {
    return MPEGDLL_ERROR_DECODER;
  }
  if (!DecodeFirstBlocks()) return MPEGDLL_ERROR_INPUT;
  mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_NO_RESYNC, 0);

  seekable_ = seekable;
  long encoder_delay = -1;
  double unused = 0;
  if (seekable && size >= 0 && size <= kLargestStreamToScan &&
      mpg123_getstate(handle_, MPG123_ENC_DELAY, &encoder_delay, &unused) == MPG123_OK && encoder_delay < 0) {
    mpg123_scan(handle_);
  }
  off_t length = mpg123_length(handle_);
  length_ = length > 0 ? length : -1;
  return MPEGDLL_OK;
}

bool Decoder::DecodeFirstBlocks() {
  mpg123_frameinfo first_frame{};
  if (mpg123_info(handle_, &first_frame) != MPG123_OK) return false;
  // Free format (no bit rate in the header) is rare in MPEG audio and common
  // among the false frames found in PCM: it has to prove itself longer.
  const int blocks_to_trust = first_frame.bitrate == 0 ? kFreeFormatBlocksToTrust : kBlocksToTrust;
  std::vector<unsigned char> first;
  for (int blocks = 0; blocks < blocks_to_trust && !ended_; ++blocks) {
    const unsigned char* block = nullptr;
    const std::size_t bytes = Read(&block);
    mpg123_frameinfo frame{};
    if (broken_ || mpg123_info(handle_, &frame) != MPG123_OK || frame.layer != first_frame.layer ||
        frame.rate != first_frame.rate || (frame.mode == MPG123_M_MONO) != (first_frame.mode == MPG123_M_MONO)) {
      return false;
    }
    first.insert(first.end(), block, block + bytes);
  }
  pending_ = std::move(first);
  return !pending_.empty();
}

int Decoder::Layer() const {
  mpg123_frameinfo info{};
  return mpg123_info(handle_, &info) == MPG123_OK ? info.layer : 0;
}

int Decoder::Bitrate() const {
  mpg123_frameinfo info{};
  return mpg123_info(handle_, &info) == MPG123_OK ? info.bitrate : 0;
}

std::int64_t Decoder::Tell() const {
  const std::size_t pending = pending_returned_ ? 0 : pending_.size() / BytesPerSample();
  const std::int64_t position = mpg123_tell(handle_) - static_cast<std::int64_t>(pending);
  return position > 0 ? position : 0;
}

int Decoder::SeekTo(std::int64_t sample) {
  if (!seekable_) return MPEGDLL_ERROR_NOT_SEEKABLE;
  ended_ = broken_ = false;
  pending_.clear();
  pending_returned_ = false;
  if (mpg123_seek(handle_, sample, SEEK_SET) < 0) return ErrorFor(handle_);
  return MPEGDLL_OK;
}

std::size_t Decoder::Read(const unsigned char** data) {
  if (!pending_.empty()) {
    if (!pending_returned_) {
      pending_returned_ = true;
      *data = pending_.data();
      return pending_.size();
    }
    pending_.clear();
    pending_returned_ = false;
  }
  if (ended_ || broken_) return 0;
  for (int empty = 0; empty < kMostEmptyReads; ++empty) {
    off_t frame = 0;
    unsigned char* audio = nullptr;
    std::size_t bytes = 0;
    int result = mpg123_decode_frame(handle_, &frame, &audio, &bytes);
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(handle_, &rate, &channels, &encoding);
      if (rate != rate_ || channels != channels_ || encoding != MPG123_ENC_SIGNED_16) broken_ = true;
    } else if (result == MPG123_DONE) {
      ended_ = true;
    } else if (result != MPG123_OK) {
      // A failure the decoder did not get past: the stream ends here, after
      // what was decoded.
      broken_ = true;
    }
    bytes -= bytes % BytesPerSample();
    *data = audio;
    if (bytes > 0 || ended_ || broken_) return audio ? bytes : 0;
  }
  broken_ = true;
  return 0;
}

}  // namespace websaver::mpegdll
