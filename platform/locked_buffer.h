// Memory for secrets such as a password: pages of its own, locked against
// swapping and left out of core dumps where the system allows it (without
// the right to lock memory, RLIMIT_MEMLOCK, it is only wiped), and wiped
// before it is given back. Thread: any, one at a time.
#pragma once

#include <cstddef>

namespace websaver {

class LockedBuffer {
 public:
  // At least `capacity` bytes, all zero. Throws std::bad_alloc when no
  // memory can be mapped.
  explicit LockedBuffer(std::size_t capacity);
  ~LockedBuffer();
  LockedBuffer(const LockedBuffer&) = delete;
  LockedBuffer& operator=(const LockedBuffer&) = delete;

  char* data() const { return bytes_; }
  std::size_t capacity() const { return mapped_; }

 private:
  char* bytes_;
  std::size_t mapped_;
};

}  // namespace websaver
