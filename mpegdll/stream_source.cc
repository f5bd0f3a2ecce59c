/*
 * Turns the caller's stream callbacks into static Read and Seek functions that take the source as
 * an untyped handle. Open and Close send open-stream and close-stream once each. Restart, Read and
 * Seek keep position_ up to date, or at -1 once it is unknown. While the position is known, the
 * first kWaveHeadSize bytes read are copied into head_.
 */
#include "mpegdll/stream_source.h"

#include <errno.h>
#include <stdio.h>

#include <algorithm>
#include <limits>

namespace websaver::mpegdll {

StreamSource::~StreamSource() { Close(); }

bool StreamSource::Open() {
  if (callbacks_.open_stream) {
    std::uint8_t nonseekable = 0;
    callbacks_.open_stream(callbacks_.user, &nonseekable, &context_);
    nonseekable_ = nonseekable != 0;
  }
  // Set before the read callback is checked, so that a source without one still gets close-stream.
  opened_ = true;
  if (callbacks_.get_stream_size) {
    std::int32_t size = -1;
    callbacks_.get_stream_size(callbacks_.user, context_, &size);
    // Any negative size is kept as -1, which means unknown.
    size_ = size >= 0 ? size : -1;
  }
  return callbacks_.read_stream != nullptr;
}

void StreamSource::Close() {
  if (!opened_) return;
  opened_ = false;
  if (callbacks_.close_stream) callbacks_.close_stream(callbacks_.user, context_);
}

bool StreamSource::Restart() {
  if (!callbacks_.restart_stream) return false;
  std::uint8_t result = 0;
  callbacks_.restart_stream(callbacks_.user, context_, &result);
  // After a failed restart the position is unknown, and no more bytes are copied into head_.
  position_ = result ? 0 : -1;
  return result != 0;
}

ssize_t StreamSource::Read(void* handle, void* buffer, std::size_t bytes) {
  auto* source = static_cast<StreamSource*>(handle);
  if (!source->callbacks_.read_stream) {
    errno = EIO;
    return -1;
  }
  const std::int32_t wanted =
      static_cast<std::int32_t>(std::min<std::size_t>(bytes, std::numeric_limits<std::int32_t>::max()));
  std::int32_t got = 0;
  std::uint8_t result = 0;
  source->callbacks_.read_stream(source->callbacks_.user, source->context_, buffer, wanted, &got, &result);
  // A count the buffer cannot hold would have written past it already; it is
  // never passed on to the decoder.
  if (!result || got < 0 || got > wanted) {
    errno = EIO;
    source->position_ = -1;
    return -1;
  }
  // With the position unknown, neither the byte count nor head_ is updated.
  if (source->position_ >= 0) {
    const auto position = static_cast<std::size_t>(source->position_);
    // Bytes are copied only while the read starts within or at the end of what head_ already
    // holds. For example, with head_size_ at 10, a read at position 50 after a seek copies
    // nothing, which keeps head_ free of gaps.
    if (position <= source->head_size_ && position < kWaveHeadSize) {
      const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(got), kWaveHeadSize - position);
      std::copy_n(static_cast<const unsigned char*>(buffer), count, source->head_.begin() + position);
      source->head_size_ = std::max(source->head_size_, position + count);
    }
    source->position_ += got;
  }
  return got;
}

off_t StreamSource::Seek(void* handle, off_t offset, int whence) {
  auto* source = static_cast<StreamSource*>(handle);
  std::int32_t method;
  switch (whence) {
    case SEEK_SET:
      method = MPEGDLL_SEEK_BEGIN;
      break;
    case SEEK_CUR:
      method = MPEGDLL_SEEK_CURRENT;
      break;
    case SEEK_END:
      method = MPEGDLL_SEEK_END;
      break;
    default:
      errno = EINVAL;
      return -1;
  }
  if (!source->Seekable()) {
    errno = ESPIPE;
    return -1;
  }
  // The seek callback takes an int32 offset, so wider offsets are refused instead of being cut
  // short.
  if (offset < std::numeric_limits<std::int32_t>::min() || offset > std::numeric_limits<std::int32_t>::max()) {
    errno = EOVERFLOW;
    return -1;
  }
  std::int32_t position = -1;
  source->callbacks_.seek_stream(source->callbacks_.user, source->context_, static_cast<std::int32_t>(offset), method,
                                 &position);
  // A negative answer from the callback leaves the position unknown and is reported as EIO.
  source->position_ = position;
  if (position < 0) {
    errno = EIO;
    return -1;
  }
  return position;
}

}  // namespace websaver::mpegdll
