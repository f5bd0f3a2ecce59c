#include "mpegdll/playback.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "mpegdll/audio_output.h"
#include "mpegdll/decoder.h"
#include "mpegdll/mpegdll.h"
#include "mpegdll/thread_priority.h"

namespace websaver::mpegdll {
namespace {

// No level has been applied to the thread yet.
constexpr int kNoLevel = std::numeric_limits<int>::min();

}  // namespace

// What the calling thread and the playback thread share. Both hold it, so
// that a thread left behind in a device still has it when it comes back.
struct Playback::State {
  State(int level, std::int64_t start, int first_bitrate)
      : priority_level(level), position(start), bitrate(first_bitrate) {}

  std::mutex mutex;
  // Told each change below, either way.
  std::condition_variable changed;
  // Guarded by mutex.
  bool stop = false;
  bool paused = false;
  bool seek_pending = false;
  std::int64_t seek_target = 0;
  std::uint64_t seek_count = 0;  // seeks asked for so far
  int priority_level;
  std::int64_t position;
  int bitrate;
  bool ended = false;
  bool in_decoder = false;  // the thread is using the decoder
  bool done = false;        // the thread has let go of everything but this
};

// The playback thread's side; the thread owns it, and with it the output.
class Playback::Worker {
 public:
  Worker(std::shared_ptr<State> state, Decoder& decoder, std::unique_ptr<AudioOutput> output, Range range,
         std::uint8_t* end_flag)
      : state_(std::move(state)),
        decoder_(decoder),
        output_(std::move(output)),
        range_(range),
        end_flag_(end_flag),
        sample_bytes_(decoder.BytesPerSample()),
        seekable_(decoder.Seekable()),
        next_(decoder.Tell()),
        skip_to_(range.start) {}

  void Run();

 private:
  // What the calling thread asked for, as the thread takes it up.
  struct Requests {
    bool stop = false;
    bool paused = false;
    std::optional<std::int64_t> seek;
    int priority_level = 0;
    std::uint64_t seek_count = 0;
  };
  // A block of samples within the range, as it came from the decoder.
  struct Block {
    const unsigned char* data = nullptr;
    std::size_t bytes = 0;
    std::int64_t end = 0;  // the sample after its last
    int bitrate = 0;
  };

  enum class Outcome { kEnded, kStopped, kFailed };
  // Plays until the end of the range, a stop or a failure of the output.
  Outcome PlayRange();
  // Seeks to `seek` when asked, then decodes the next block into `block`
  // (empty when it lies outside the range). False at the end of the range.
  // Only between EnterDecoder and LeaveDecoder.
  bool Decode(std::optional<std::int64_t> seek, Block& block);
  // False, without entering, once a stop was asked for.
  bool EnterDecoder();
  void LeaveDecoder();
  Requests TakeRequests();
  // Waits while paused, taking up priority changes; the requests that ended
  // the wait.
  Requests WaitWhilePaused();
  void ApplyPriority(int level);
  void Publish(const Block& block, std::uint64_t seek_count);
  // Sets the end flag, unless a stop came first.
  void ReportEnd();
  void Finish();

  const std::shared_ptr<State> state_;
  Decoder& decoder_;  // only while state_->in_decoder
  std::unique_ptr<AudioOutput> output_;
  const Range range_;
  std::uint8_t* const end_flag_;
  const std::size_t sample_bytes_;
  const bool seekable_;
  std::int64_t next_;                   // the sample the next Read starts with
  std::int64_t skip_to_;                // on a stream that cannot seek, samples before it are decoded and left out
  std::vector<unsigned char> samples_;  // a device's copy of the block it plays
  int base_nice_ = 0;                   // the thread's nice value before any priority was set
  int applied_level_ = kNoLevel;
};

void Playback::Worker::Run() {
  pthread_setname_np(pthread_self(), "mpegdll play");
  base_nice_ = CallingThreadNice();
  const Outcome outcome = PlayRange();
  if (outcome == Outcome::kStopped) {
    output_->Drop();
  } else if (output_->WritesAFile()) {
    // The file is complete before its end is told.
    output_->Drain();
    output_.reset();
    ReportEnd();
  } else {
    // Told as soon as the device has it all: draining and closing may take
    // long, and the caller's next Play need not wait for them. A device
    // that failed is only closed (ALSA's file plugin asserts on a drain or
    // drop after a failed write).
    ReportEnd();
    if (outcome == Outcome::kEnded) output_->Drain();
  }
  output_.reset();
  Finish();
}

Playback::Worker::Outcome Playback::Worker::PlayRange() {
  std::optional<std::int64_t> seek;
  if (seekable_) seek = range_.start;
  for (;;) {
    Requests requests = TakeRequests();
    ApplyPriority(requests.priority_level);
    if (requests.paused && !requests.stop) {
      output_->Pause();
      requests = WaitWhilePaused();
      if (!requests.stop) output_->Continue();
    }
    if (requests.stop) return Outcome::kStopped;
    if (requests.seek) {
      output_->Drop();
      seek = requests.seek;
    }

    if (!EnterDecoder()) return Outcome::kStopped;
    Block block;
    bool more = Decode(seek, block);
    seek.reset();
    bool played = true;
    if (more && block.bytes > 0) {
      if (output_->WritesAFile()) {
        // The file's writer copies the samples before it returns.
        played = output_->Play(block.data, block.bytes);
      } else {
        samples_.assign(block.data, block.data + block.bytes);
        block.data = samples_.data();
      }
    }
    LeaveDecoder();
    if (!more) return Outcome::kEnded;
    if (block.bytes == 0) continue;
    if (!output_->WritesAFile()) played = output_->Play(block.data, block.bytes);
    // A device that fails ends playback as the stream's end would, so the
    // caller hears of it through the end flag and goes on.
    if (!played) return Outcome::kFailed;
    Publish(block, requests.seek_count);
  }
}

bool Playback::Worker::Decode(std::optional<std::int64_t> seek, Block& block) {
  if (seek) {
    if (decoder_.SeekTo(*seek) != MPEGDLL_OK) return false;
    next_ = decoder_.Tell();
    skip_to_ = *seek;
  }
  if (range_.end >= 0 && next_ >= range_.end) return false;
  const unsigned char* samples = nullptr;
  const std::size_t bytes = decoder_.Read(&samples);
  if (bytes == 0) return false;
  const std::int64_t chunk_start = next_;
  next_ += static_cast<std::int64_t>(bytes / sample_bytes_);
  const std::int64_t first = std::max(chunk_start, skip_to_);
  const std::int64_t last = range_.end >= 0 ? std::min(next_, range_.end) : next_;
  if (last <= first) return true;
  block.data = samples + (first - chunk_start) * sample_bytes_;
  block.bytes = static_cast<std::size_t>(last - first) * sample_bytes_;
  block.end = last;
  block.bitrate = decoder_.Bitrate();
  return true;
}

bool Playback::Worker::EnterDecoder() {
  std::lock_guard lock(state_->mutex);
  if (state_->stop) return false;
  state_->in_decoder = true;
  return true;
}

void Playback::Worker::LeaveDecoder() {
  {
    std::lock_guard lock(state_->mutex);
    state_->in_decoder = false;
  }
  state_->changed.notify_all();
}

Playback::Worker::Requests Playback::Worker::TakeRequests() {
  std::lock_guard lock(state_->mutex);
  Requests requests;
  requests.stop = state_->stop;
  requests.paused = state_->paused;
  requests.priority_level = state_->priority_level;
  requests.seek_count = state_->seek_count;
  // A seek asked for while paused waits until playback resumes.
  if (state_->seek_pending && !state_->paused) {
    requests.seek = state_->seek_target;
    state_->seek_pending = false;
  }
  return requests;
}

Playback::Worker::Requests Playback::Worker::WaitWhilePaused() {
  {
    std::unique_lock lock(state_->mutex);
    for (;;) {
      state_->changed.wait(lock,
                           [&] { return state_->stop || !state_->paused || state_->priority_level != applied_level_; });
      if (state_->stop || !state_->paused) break;
      ApplyPriority(state_->priority_level);
    }
  }
  return TakeRequests();
}

void Playback::Worker::ApplyPriority(int level) {
  if (level == applied_level_) return;
  SetCallingThreadPriority(level, base_nice_);
  applied_level_ = level;
}

void Playback::Worker::Publish(const Block& block, std::uint64_t seek_count) {
  std::lock_guard lock(state_->mutex);
  // A seek asked for since this block was decoded has set the position.
  if (seek_count == state_->seek_count) state_->position = block.end;
  state_->bitrate = block.bitrate;
}

void Playback::Worker::ReportEnd() {
  std::lock_guard lock(state_->mutex);
  if (state_->stop) return;
  state_->ended = true;
  if (end_flag_) std::atomic_ref<std::uint8_t>(*end_flag_).store(1, std::memory_order_release);
}

void Playback::Worker::Finish() {
  {
    std::lock_guard lock(state_->mutex);
    state_->done = true;
  }
  state_->changed.notify_all();
}

Playback::Playback(Decoder& decoder, std::unique_ptr<AudioOutput> output, Range range, std::uint8_t* end_flag,
                   int priority_level)
    : state_(std::make_shared<State>(priority_level, range.start, decoder.Bitrate())) {
  auto worker = std::make_unique<Worker>(state_, decoder, std::move(output), range, end_flag);
  thread_ = std::thread([worker = std::move(worker)] { worker->Run(); });
}

Playback::~Playback() { Stop(); }

void Playback::Stop() {
  if (!thread_.joinable()) return;
  std::unique_lock lock(state_->mutex);
  state_->stop = true;
  state_->changed.notify_all();
  // A read of the stream is waited for, as the stream is the caller's;
  // a device only for a moment.
  state_->changed.wait(lock, [this] { return !state_->in_decoder; });
  const bool done = state_->changed.wait_for(lock, kDeviceGrace, [this] { return state_->done; });
  lock.unlock();
  if (done) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void Playback::Pause() {
  std::lock_guard lock(state_->mutex);
  state_->paused = true;
}

void Playback::Resume() {
  {
    std::lock_guard lock(state_->mutex);
    state_->paused = false;
  }
  state_->changed.notify_all();
}

void Playback::SeekTo(std::int64_t sample) {
  std::lock_guard lock(state_->mutex);
  state_->seek_pending = true;
  state_->seek_target = sample;
  ++state_->seek_count;
  // Reported at once, though the thread takes the seek up a little later.
  state_->position = sample;
}

void Playback::SetPriority(int level) {
  {
    std::lock_guard lock(state_->mutex);
    state_->priority_level = level;
  }
  state_->changed.notify_all();
}

bool Playback::Ended() const {
  std::lock_guard lock(state_->mutex);
  return state_->ended;
}

std::int64_t Playback::Position() const {
  std::lock_guard lock(state_->mutex);
  return state_->position;
}

int Playback::Bitrate() const {
  std::lock_guard lock(state_->mutex);
  return state_->bitrate;
}

}  // namespace websaver::mpegdll
