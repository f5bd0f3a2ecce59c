// Writes a stream of bytes in large blocks on a thread of its own, so that
// one block goes to the file while the next is being decoded. Blocks are
// written whole and in order; a write that fails ends the writing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace websaver::mpegdll {

class BackgroundWriter {
 public:
  // Writes all of the bytes given, or answers false.
  using WriteFunction = std::function<bool(const unsigned char* data, std::size_t bytes)>;

  BackgroundWriter(std::size_t block_bytes, WriteFunction write);
  // Writes what it holds, then ends its thread.
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Takes a copy of `bytes` and hands each block that fills up to the
  // thread. False once a write has failed.
  bool Add(const unsigned char* data, std::size_t bytes);
  // Writes what was added and waits until all of it is written. False once
  // a write has failed.
  bool Finish();

 private:
  // Waits until the thread is free, then gives it the block being filled.
  bool HandOver();
  void Run();

  const std::size_t block_bytes_;
  const WriteFunction write_;
  // Filled by the caller's thread; only swapped under the lock while the
  // writing thread is idle.
  std::vector<unsigned char> filling_;
  // Written by the writing thread while `block_ready_`.
  std::vector<unsigned char> writing_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool block_ready_ = false;
  bool failed_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace websaver::mpegdll
