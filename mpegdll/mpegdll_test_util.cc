/*
 * Helpers for the module tests. They find the test tones, which a script generates once per
 * process. They run soxi and sox to measure a played WAV file. They poll the done flag, the player
 * mode and the playback threads listed under /proc. ModuleTest wraps each test in init, then Close
 * and deinit, and restores every environment variable it changed. TestStream serves a byte string
 * through the callback form of Open, counts each callback, and clears orderly_ when calls overlap,
 * carry a foreign context, come after a close or break the seekable rules; HoldAt, Release and
 * FailReadsFrom stall or fail reads at a byte offset.
 */
#include "mpegdll/mpegdll_test_util.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace websaver::mpegdll::testing {
namespace {

// The standard output of a shell command.
std::string Output(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  // A command that cannot be started yields an empty string, which Measure's parse then rejects.
  if (!pipe) return output;
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  pclose(pipe);
  return output;
}

// Wraps path in single quotes for the shell. Each quote inside becomes '\'' (close, escaped quote,
// reopen), so a path such as it's.mp3 stays one word.
std::string Quoted(const std::string& path) {
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The number after `label` in sox's stat report, or -1.
double StatValue(const std::string& report, const std::string& label) {
  // Only the first occurrence of the label counts. strtod skips the spaces after it and yields 0
  // when no number follows.
  std::size_t at = report.find(label);
  if (at == std::string::npos) return -1;
  return std::strtod(report.c_str() + at + label.size(), nullptr);
}

// Waits until `holds` is true.
template <typename Condition>
bool WaitUntil(Condition holds, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Polls every millisecond and returns true as soon as holds() is seen true. It returns false
  // only when a check made after the deadline still fails.
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

const std::string& TonesFolder() {
  // A function-local static, so the script runs once, on the first call. A failing script is
  // reported as a test failure, but the folder path is still returned.
  static const std::string folder = [] {
    std::string path = MPEGDLL_TEST_TONES;
    std::string command = Quoted(MPEGDLL_MAKE_TEST_TONES) + " " + Quoted(path);
    EXPECT_EQ(system(command.c_str()), 0) << command;
    return path + "/";
  }();
  return folder;
}

}  // namespace

// The first call in a process triggers generation of the tones.
std::string Tone(std::string_view name) { return TonesFolder() + std::string(name); }

// A file that cannot be opened yields an empty string instead of an error.
std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

AudioFacts Measure(const std::string& path) {
  AudioFacts facts;
  // soxi prints rate, channels and sample count one per line. Its errors go to /dev/null, so an
  // unreadable file produces no numbers.
  std::istringstream header(Output("soxi -r " + Quoted(path) + " 2>/dev/null; soxi -c " + Quoted(path) +
                                   " 2>/dev/null; soxi -s " + Quoted(path) + " 2>/dev/null"));
  // If any of the three numbers is missing, the facts come back with readable still false.
  if (!(header >> facts.rate >> facts.channels >> facts.samples)) return facts;
  facts.readable = true;
  // sox only estimates a frequency when there are samples; with none, frequency is left as it was.
  if (facts.samples > 0) {
    // -n discards the audio and remix 1 keeps the first channel only. stat writes its report to
    // stderr, hence 2>&1.
    std::string report = Output("sox " + Quoted(path) + " -n remix 1 stat 2>&1");
    facts.frequency = StatValue(report, "Rough   frequency:");
  }
  return facts;
}

// atomic_ref gives an atomic access to a plain byte that the module's playback thread writes.
std::uint8_t FlagValue(std::uint8_t& flag) { return std::atomic_ref<std::uint8_t>(flag).load(); }

void ClearFlag(std::uint8_t& flag) { std::atomic_ref<std::uint8_t>(flag).store(0); }

bool WaitForFlag(std::uint8_t& flag, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return FlagValue(flag) != 0; }, timeout);
}

bool WaitForMode(std::int32_t mode, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return GetPlayerMode() == mode; }, timeout);
}

// Only the low byte of init's result is checked.
void ModuleTest::SetUp() { ASSERT_EQ(init() & 0xff, 1); }

void ModuleTest::TearDown() {
  // Close comes before deinit so that a stream left open by a test is shut first. Its result is
  // ignored because a test may end with no stream.
  Close();
  deinit();
  // Walking backwards restores the oldest saved value last. A variable set twice therefore gets
  // back the value it had before the test.
  for (auto variable = saved_variables_.rbegin(); variable != saved_variables_.rend(); ++variable) {
    if (variable->second) {
      setenv(variable->first.c_str(), variable->second->c_str(), 1);
    } else {
      unsetenv(variable->first.c_str());
    }
  }
}

void ModuleTest::SetVariable(const std::string& name, const std::string& value) {
  const char* had = getenv(name.c_str());
  // Saves nullopt when the variable was unset, so TearDown unsets it again rather than setting it
  // empty.
  saved_variables_.emplace_back(name, had ? std::optional<std::string>(had) : std::nullopt);
  setenv(name.c_str(), value.c_str(), 1);
}

void ModuleTest::OpenFile(const std::string& path) {
  // Mode 0 with no callbacks opens by file name; OpenInModule passes 1 with callbacks instead.
  Open(path.c_str(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// An ASSERT inside a void helper ends only this helper, not the calling test.
void ModuleTest::UseWav() { ASSERT_EQ(SetOutputDevice(MPEGDLL_DEVICE_WAV_FILE, Wav().c_str()), MPEGDLL_OK); }

AudioFacts ModuleTest::PlayIntoWav(std::int32_t start_ms, std::int32_t end_ms) {
  UseWav();
  // The flag is not cleared here, so callers that play more than once must clear it before each
  // play.
  EXPECT_EQ(Play(start_ms, end_ms, &flag_), 0);
  EXPECT_EQ(LastError(), MPEGDLL_OK);
  EXPECT_TRUE(WaitForFlag(flag_));
  return Measure(Wav());
}

namespace {

// The /proc folders of the module's playback threads.
std::vector<std::filesystem::path> PlaybackThreads() {
  std::vector<std::filesystem::path> threads;
  std::error_code error;
  // The error_code overload leaves the list empty instead of throwing when the folder cannot be
  // read.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    // Threads are matched by their name in comm, which ends in a newline. A thread that exits
    // mid-scan gives an empty read and is skipped.
    if (ReadBytes(task.path() / "comm") == "mpegdll play\n") threads.push_back(task.path());
  }
  return threads;
}

}  // namespace

bool PlaybackThreadNice(int& nice) {
  // Uses the first playback thread whose stat parses. With no such thread it returns false and
  // leaves nice untouched.
  for (const auto& task : PlaybackThreads()) {
    // The fields after the command's closing parenthesis: state is the 3rd
    // field of the line, nice the 19th.
    std::string stat = ReadBytes(task / "stat");
    // The command name sits in parentheses and may itself hold spaces or ')', so fields are
    // counted from the last ')'. close + 2 skips it and the space after it.
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // If the line runs out before field 19, this thread is abandoned and the next one is tried.
    for (int number = 3; number <= 19 && fields >> field; ++number) {
      if (number == 19) {
        nice = std::stoi(field);
        return true;
      }
    }
  }
  return false;
}

bool WaitForPlaybackThreadIn(long call, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [call] {
        for (const auto& task : PlaybackThreads()) {
          // The number of the system call the thread is blocked in, first.
          long number = -1;
          // Only a thread whose syscall file starts with the number `call` counts. A file that
          // does not start with a number fails the parse and does not match.
          if ((std::istringstream(ReadBytes(task / "syscall")) >> number) && number == call) return true;
        }
        return false;
      },
      timeout);
}

bool WaitForNoPlaybackThread(std::chrono::milliseconds timeout) {
  return WaitUntil([] { return PlaybackThreads().empty(); }, timeout);
}

// Marks one callback's run, to see whether two ever overlap.
class TestStream::Call {
 public:
  // A count other than zero before the increment means another callback is still running.
  Call(TestStream& stream, void* context) : stream_(stream) {
    if (stream.active_calls_.fetch_add(1) != 0) stream.orderly_ = false;
    // Every callback after open must carry the context that OpenProc handed out.
    if (context != &stream.context_marker_) stream.orderly_ = false;
    // No callback may arrive after CloseProc has run.
    if (stream.closes_ > 0) stream.orderly_ = false;
  }
  ~Call() { stream_.active_calls_.fetch_sub(1); }

 private:
  TestStream& stream_;
};

TestStream::TestStream(std::string bytes) : bytes_(std::move(bytes)) {}

// Release runs first so that a ReadProc waiting on its hold wakes before the stream is closed. The
// releaser threads capture this, so they are joined last.
TestStream::~TestStream() {
  // The module must not call back into a stream that is gone.
  Release();
  Close();
  for (auto& releaser : releasers_) releaser.join();
}

void TestStream::OpenInModule() {
  // with_read and with_size decide whether Open gets read and size callbacks at all. this is
  // passed as the user pointer.
  Open(nullptr, 1, &OpenProc, &CloseProc, &RestartProc, with_read ? &ReadProc : nullptr, &SeekProc,
       with_size ? &SizeProc : nullptr, this);
}

void TestStream::FailReadsFrom(std::int64_t offset) {
  std::lock_guard lock(mutex_);
  fail_reads_from_ = offset;
}

void TestStream::HoldAt(std::int64_t offset) {
  std::lock_guard lock(mutex_);
  hold_at_ = offset;
}

bool TestStream::WaitUntilHeld(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Returns false if no read reached the hold offset within the timeout.
  return changed_.wait_for(lock, timeout, [&] { return holding_; });
}

void TestStream::Release() {
  {
    std::lock_guard lock(mutex_);
    // -1 turns the hold off. The notify wakes any read waiting in ReadProc.
    hold_at_ = -1;
  }
  changed_.notify_all();
}

void TestStream::ReleaseLater(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  // Each releaser captures this; the destructor joins them all.
  releasers_.emplace_back([this, delay] {
    std::this_thread::sleep_for(delay);
    Release();
  });
}

void TestStream::OpenProc(void* user, std::uint8_t* nonseekable, void** context) {
  auto& stream = *static_cast<TestStream*>(user);
  Call call(stream, &stream.context_marker_);
  ++stream.opens_;
  // The module must pass nonseekable as 0 and context as null into the open call; anything else
  // marks the stream disorderly.
  if (*nonseekable != 0 || *context != nullptr) stream.orderly_ = false;
  *nonseekable = stream.nonseekable;
  *context = &stream.context_marker_;
}

void TestStream::CloseProc(void* user, void* context) {
  auto& stream = *static_cast<TestStream*>(user);
  { Call call(stream, context); }
  ++stream.closes_;
}

void TestStream::RestartProc(void* user, void* context, std::uint8_t* result) {
  auto& stream = *static_cast<TestStream*>(user);
  Call call(stream, context);
  ++stream.restarts_;
  if (!stream.nonseekable) stream.orderly_ = false;
  std::lock_guard lock(stream.mutex_);
  // A true answer rewinds to byte 0; a false one leaves the position unchanged.
  if (stream.restart_answer) stream.position_ = 0;
  *result = stream.restart_answer;
}

void TestStream::ReadProc(void* user, void* context, void* buffer, std::int32_t bytes_to_read, std::int32_t* bytes_read,
                          std::uint8_t* result) {
  auto& stream = *static_cast<TestStream*>(user);
  Call call(stream, context);
  ++stream.reads_;
  if (std::this_thread::get_id() == stream.test_thread_) ++stream.reads_on_test_thread_;
  std::unique_lock lock(stream.mutex_);
  // A read at or past hold_at_ sets holding_, wakes WaitUntilHeld, and blocks until notified with
  // the hold lifted.
  if (stream.hold_at_ >= 0 && stream.position_ >= stream.hold_at_) {
    stream.holding_ = true;
    stream.changed_.notify_all();
    stream.changed_.wait(lock, [&] { return stream.hold_at_ < 0 || stream.position_ < stream.hold_at_; });
    stream.holding_ = false;
  }
  // A failing read reports result 0 and leaves bytes_read untouched.
  if (stream.fail_reads_from_ >= 0 && stream.position_ >= stream.fail_reads_from_) {
    *result = 0;
    return;
  }
  const std::int64_t size = static_cast<std::int64_t>(stream.bytes_.size());
  // Copies what is left but no more than asked, and never a negative count. With 100 bytes left
  // and 4096 asked, it copies 100; after a seek past the end, it copies 0.
  const std::int64_t count = std::clamp<std::int64_t>(size - stream.position_, 0, bytes_to_read);
  std::memcpy(buffer, stream.bytes_.data() + stream.position_, static_cast<std::size_t>(count));
  stream.position_ += count;
  *bytes_read = stream.overstate_reads ? bytes_to_read + 1 : static_cast<std::int32_t>(count);
  *result = 1;
}

void TestStream::SeekProc(void* user, void* context, std::int32_t bytes, std::int32_t move_method,
                          std::int32_t* result) {
  auto& stream = *static_cast<TestStream*>(user);
  Call call(stream, context);
  ++stream.seeks_;
  if (stream.nonseekable) stream.orderly_ = false;
  std::lock_guard lock(stream.mutex_);
  const std::int64_t size = static_cast<std::int64_t>(stream.bytes_.size());
  // An unknown move method gives origin -1 and the seek fails with -1.
  std::int64_t origin = move_method == MPEGDLL_SEEK_BEGIN     ? 0
                        : move_method == MPEGDLL_SEEK_CURRENT ? stream.position_
                        : move_method == MPEGDLL_SEEK_END     ? size
                                                              : -1;
  std::int64_t target = origin + bytes;
  // Seeking before byte 0 fails. A target past the end is accepted, and later reads then return 0
  // bytes.
  if (origin < 0 || target < 0) {
    *result = -1;
    return;
  }
  stream.position_ = target;
  *result = static_cast<std::int32_t>(target);
}

void TestStream::SizeProc(void* user, void* context, std::int32_t* result) {
  auto& stream = *static_cast<TestStream*>(user);
  // The size is the whole byte string, whatever the position.
  Call call(stream, context);
  *result = static_cast<std::int32_t>(stream.bytes_.size());
}

}  // namespace websaver::mpegdll::testing
