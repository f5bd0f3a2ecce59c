/*
 * Maps whole anonymous pages, which start zeroed, for a LockedBuffer; locks them and keeps them
 * out of core dumps where allowed, and wipes them before unmapping.
 */
#include "platform/locked_buffer.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace websaver {

LockedBuffer::LockedBuffer(std::size_t capacity) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: 5000 bytes with 4096-byte pages maps 8192.
  mapped_ = (capacity + page - 1) / page * page;
  // A zero capacity still maps one page, so data() always points into a mapping.
  if (mapped_ == 0) mapped_ = page;
  void* memory = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  bytes_ = static_cast<char*>(memory);
  // Best effort, as the header says.
  (void)mlock(bytes_, mapped_);
  (void)madvise(bytes_, mapped_, MADV_DONTDUMP);
}

LockedBuffer::~LockedBuffer() {
  explicit_bzero(bytes_, mapped_);
  munmap(bytes_, mapped_);
}

}  // namespace websaver
