#include "mpegdll/playback.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <limits>

#include "mpegdll/audio_output.h"
#include "mpegdll/decoder.h"
#include "mpegdll/mpegdll.h"
#include "mpegdll/thread_priority.h"

namespace websaver::mpegdll {
namespace {

// No level has been applied to the thread yet.
constexpr int kNoLevel = std::numeric_limits<int>::min();

}  // namespace

Playback::Playback(Decoder& decoder, std::unique_ptr<AudioOutput> output, Range range, std::uint8_t* end_flag,
                   int priority_level)
    : decoder_(decoder),
      range_(range),
      end_flag_(end_flag),
      priority_level_(priority_level),
      position_(range.start),
      bitrate_(decoder.Bitrate()),
      thread_(&Playback::Run, this, std::move(output)) {}

Playback::~Playback() { Stop(); }

void Playback::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Playback::Pause() {
  std::lock_guard lock(mutex_);
  paused_ = true;
}

void Playback::Resume() {
  {
    std::lock_guard lock(mutex_);
    paused_ = false;
  }
  wake_.notify_all();
}

void Playback::SeekTo(std::int64_t sample) {
  std::lock_guard lock(mutex_);
  seek_pending_ = true;
  seek_target_ = sample;
  ++seek_count_;
  // Reported at once, though the thread takes the seek up a little later.
  position_ = sample;
}

void Playback::SetPriority(int level) {
  {
    std::lock_guard lock(mutex_);
    priority_level_ = level;
  }
  wake_.notify_all();
}

bool Playback::Ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

std::int64_t Playback::Position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

int Playback::Bitrate() const {
  std::lock_guard lock(mutex_);
  return bitrate_;
}

void Playback::Run(std::unique_ptr<AudioOutput> output) {
  pthread_setname_np(pthread_self(), "mpegdll play");
  base_nice_ = CallingThreadNice();
  const bool finished = PlayRange(*output);
  if (finished) {
    output->Drain();
  } else {
    output->Drop();
  }
  output.reset();
  if (!finished) return;
  std::lock_guard lock(mutex_);
  if (stop_) return;
  ended_ = true;
  if (end_flag_) std::atomic_ref<std::uint8_t>(*end_flag_).store(1, std::memory_order_release);
}

bool Playback::PlayRange(AudioOutput& output) {
  int applied_level = kNoLevel;
  {
    std::lock_guard lock(mutex_);
    ApplyPriority(priority_level_, applied_level);
  }
  const std::size_t sample_bytes = decoder_.BytesPerSample();
  // On a stream that cannot seek, the samples before skip_to are decoded and
  // left out.
  std::int64_t skip_to = range_.start;
  if (decoder_.Seekable() && decoder_.SeekTo(range_.start) != MPEGDLL_OK) return true;
  std::int64_t next = decoder_.Tell();  // the sample the next Read starts with

  for (;;) {
    Requests requests = TakeRequests();
    ApplyPriority(requests.priority_level, applied_level);
    if (requests.paused && !requests.stop) {
      output.Pause();
      requests = WaitWhilePaused(applied_level);
      if (!requests.stop) output.Continue();
    }
    if (requests.stop) return false;
    if (requests.seek) {
      output.Drop();
      if (decoder_.SeekTo(requests.seek_target) != MPEGDLL_OK) return true;
      next = decoder_.Tell();
      skip_to = requests.seek_target;
    }
    if (range_.end >= 0 && next >= range_.end) return true;

    const unsigned char* samples = nullptr;
    const std::size_t bytes = decoder_.Read(&samples);
    if (bytes == 0) return true;
    const std::int64_t chunk_start = next;
    next += static_cast<std::int64_t>(bytes / sample_bytes);
    const std::int64_t first = std::max(chunk_start, skip_to);
    const std::int64_t last = range_.end >= 0 ? std::min(next, range_.end) : next;
    if (last <= first) continue;
    // A device that fails ends playback as the stream's end would, so the
    // caller hears of it through the end flag and goes on.
    if (!output.Play(samples + (first - chunk_start) * sample_bytes, (last - first) * sample_bytes)) {
      return true;
    }
    Publish(last, requests.seek_count);
  }
}

Playback::Requests Playback::TakeRequests() {
  std::lock_guard lock(mutex_);
  Requests requests;
  requests.stop = stop_;
  requests.paused = paused_;
  requests.priority_level = priority_level_;
  requests.seek_count = seek_count_;
  // A seek asked for while paused waits until playback resumes.
  if (seek_pending_ && !paused_) {
    requests.seek = true;
    requests.seek_target = seek_target_;
    seek_pending_ = false;
  }
  return requests;
}

Playback::Requests Playback::WaitWhilePaused(int& applied_level) {
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !paused_ || priority_level_ != applied_level; });
      if (stop_ || !paused_) break;
      ApplyPriority(priority_level_, applied_level);
    }
  }
  return TakeRequests();
}

void Playback::ApplyPriority(int level, int& applied_level) {
  if (level == applied_level) return;
  SetCallingThreadPriority(level, base_nice_);
  applied_level = level;
}

void Playback::Publish(std::int64_t position, std::uint64_t seek_count) {
  const int bitrate = decoder_.Bitrate();
  std::lock_guard lock(mutex_);
  // A seek asked for since this block was decoded has set the position.
  if (seek_count == seek_count_) position_ = position;
  bitrate_ = bitrate;
}

}  // namespace websaver::mpegdll
