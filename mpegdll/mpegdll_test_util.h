// Shared fixtures of the decoder module's tests: the test tones, what sox
// measures in a WAV file the module wrote, the end flag, the playback
// threads as /proc shows them, and a stream behind the six callbacks that
// the tests can hold, break and watch.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "mpegdll/mpegdll.h"
#include "testing/temp_dir.h"

namespace websaver::mpegdll::testing {

using namespace std::chrono_literals;

// The path of test tone `name` (see make-test-tones), made on first use.
std::string Tone(std::string_view name);

// The bytes of a file; empty when it cannot be read.
std::string ReadBytes(const std::string& path);

// What sox reads in an audio file.
struct AudioFacts {
  bool readable = false;
  long rate = 0;
  int channels = 0;
  std::int64_t samples = 0;  // per channel
  double frequency = 0;      // of the first channel, roughly
};
AudioFacts Measure(const std::string& path);

// The end flag as the module's caller reads it: atomically.
std::uint8_t FlagValue(std::uint8_t& flag);
void ClearFlag(std::uint8_t& flag);
// Waits until `flag` is set; false when it was not within `timeout`.
bool WaitForFlag(std::uint8_t& flag, std::chrono::milliseconds timeout = 10s);
// Waits until GetPlayerMode() answers `mode`.
bool WaitForMode(std::int32_t mode, std::chrono::milliseconds timeout = 10s);

// Readies the module for each test, closes its stream after it, and plays
// into a WAV file of the test's own.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static void OpenFile(const std::string& path);
  std::string Wav() const { return temp_.Path() + "out.wav"; }
  void UseWav();
  // Plays the open stream into Wav(), waits for the end flag and measures
  // what was written.
  AudioFacts PlayIntoWav(std::int32_t start_ms = 0, std::int32_t end_ms = 0);
  // Sets an environment variable until the test ends.
  void SetVariable(const std::string& name, const std::string& value);

  websaver::testing::TempDir temp_;
  std::uint8_t flag_ = 0;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_variables_;
};

// The nice value of a playback thread of the module, found by its name;
// false when there is no such thread.
bool PlaybackThreadNice(int& nice);
// Waits until a playback thread of the module is blocked in the system call
// numbered `call` (SYS_write, ...).
bool WaitForPlaybackThreadIn(long call, std::chrono::milliseconds timeout = 10s);
// Waits until the module has no playback thread left.
bool WaitForNoPlaybackThread(std::chrono::milliseconds timeout = 10s);

// A stream over bytes in memory, handed to the module through the six
// callbacks. The module may call them on any thread, so everything here is
// guarded; counts and checks can be read while the module plays.
class TestStream {
 public:
  explicit TestStream(std::string bytes);
  // Closes the module's stream first.
  ~TestStream();

  // Options, set before OpenInModule.
  bool nonseekable = false;
  bool restart_answer = true;    // what restart-stream answers
  bool with_size = true;         // get-stream-size tells the size
  bool with_read = true;         // a read-stream callback is given
  bool overstate_reads = false;  // reads claim one byte more than was asked for

  // Calls the module's Open for this stream.
  void OpenInModule();

  // Reads starting at or after `offset` fail from now on; -1: none do.
  void FailReadsFrom(std::int64_t offset);

  // A read starting at or after `offset` waits until Release(); -1: none.
  void HoldAt(std::int64_t offset);
  // Waits until a read is being held.
  bool WaitUntilHeld(std::chrono::milliseconds timeout = 10s);
  void Release();
  // Releases the held read after `delay`, on a thread of its own: for calls
  // that wait for the read to return.
  void ReleaseLater(std::chrono::milliseconds delay);

  int opens() const { return opens_; }
  int closes() const { return closes_; }
  int restarts() const { return restarts_; }
  int reads() const { return reads_; }
  int seeks() const { return seeks_; }
  // No callback got another context or user value than it should have, none
  // ran while another one did, and none came after close-stream.
  bool CallsWereOrderly() const { return orderly_; }
  // Reads made on the test's thread, and on any other.
  int reads_on_test_thread() const { return reads_on_test_thread_; }
  int reads_elsewhere() const { return reads_ - reads_on_test_thread_; }

 private:
  class Call;
  static void OpenProc(void* user, std::uint8_t* nonseekable, void** context);
  static void CloseProc(void* user, void* context);
  static void RestartProc(void* user, void* context, std::uint8_t* result);
  static void ReadProc(void* user, void* context, void* buffer, std::int32_t bytes_to_read, std::int32_t* bytes_read,
                       std::uint8_t* result);
  static void SeekProc(void* user, void* context, std::int32_t bytes, std::int32_t move_method, std::int32_t* result);
  static void SizeProc(void* user, void* context, std::int32_t* result);

  const std::string bytes_;
  const std::thread::id test_thread_ = std::this_thread::get_id();
  int context_marker_ = 0;  // its address is the stream's context

  std::atomic<int> opens_{0}, closes_{0}, restarts_{0}, reads_{0}, seeks_{0};
  std::atomic<int> reads_on_test_thread_{0};
  std::atomic<int> active_calls_{0};
  std::atomic<bool> orderly_{true};

  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_.
  std::int64_t position_ = 0;
  std::int64_t hold_at_ = -1;
  std::int64_t fail_reads_from_ = -1;
  bool holding_ = false;
  std::vector<std::thread> releasers_;
};

}  // namespace websaver::mpegdll::testing
