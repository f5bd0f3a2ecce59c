/*
 * The caller's thread fills `filling_` to a full block. HandOver then waits for the thread to go
 * idle and swaps that block into `writing_`. Run writes it outside the lock. `block_ready_` says
 * whose turn it is, and `changed_` wakes either side. After a failed write, later blocks are
 * dropped.
 */
#include "mpegdll/background_writer.h"

#include <pthread.h>

#include <algorithm>

namespace websaver::mpegdll {

BackgroundWriter::BackgroundWriter(std::size_t block_bytes, WriteFunction write)
    : block_bytes_(block_bytes), write_(std::move(write)), thread_(&BackgroundWriter::Run, this) {
  filling_.reserve(block_bytes_);
  writing_.reserve(block_bytes_);
}

BackgroundWriter::~BackgroundWriter() {
  Finish();
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool BackgroundWriter::Add(const unsigned char* data, std::size_t bytes) {
  while (bytes > 0) {
    // With 256 KiB blocks and 100 KiB held, a 200 KiB Add hands over one full block, then holds 44
    // KiB.
    const std::size_t taken = std::min(bytes, block_bytes_ - filling_.size());
    filling_.insert(filling_.end(), data, data + taken);
    data += taken;
    bytes -= taken;
    if (filling_.size() == block_bytes_ && !HandOver()) return false;
  }
  std::lock_guard lock(mutex_);
  return !failed_;
}

bool BackgroundWriter::Finish() {
  if (!filling_.empty() && !HandOver()) return false;
  std::unique_lock lock(mutex_);
  // Waiting out the block in flight means every added byte is written on return.
  changed_.wait(lock, [this] { return !block_ready_; });
  return !failed_;
}

bool BackgroundWriter::HandOver() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !block_ready_; });
  if (failed_) {
    filling_.clear();
    return false;
  }
  // Swapping keeps both reserved capacities, so neither buffer reallocates.
  filling_.swap(writing_);
  filling_.clear();
  block_ready_ = true;
  lock.unlock();
  changed_.notify_all();
  return true;
}

void BackgroundWriter::Run() {
  pthread_setname_np(pthread_self(), "mpegdll write");
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return block_ready_ || quit_; });
    if (!block_ready_) return;
    lock.unlock();
    // Unlocked so that a slow write never blocks the caller's filling.
    const bool written = write_(writing_.data(), writing_.size());
    lock.lock();
    if (!written) failed_ = true;
    block_ready_ = false;
    changed_.notify_all();
  }
}

}  // namespace websaver::mpegdll
