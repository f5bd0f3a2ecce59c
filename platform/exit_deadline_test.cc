/*
 * Each case runs in a child process, because a passing deadline ends the whole process with
 * `_exit(0)` and `ExitDeadline::Process()` hands out one object per process. The first case arms a
 * deadline over a child that never returns and checks that the child ends quickly with status 0,
 * its helper ended and its last step run. The other two check that a held deadline never fires and
 * that a second `Arm` keeps the first deadline.
 */
#include "platform/exit_deadline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "testing/run_in_child.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using namespace std::chrono_literals;
using testing::RunInChild;

// ForceExit always exits with 0, so this status means the child returned on its own.
constexpr int kReturnedByItself = 7;

// A process of the child's own, as WebKit's helpers are; its id goes to the
// test through `report`.
void StartHelper(int report) {
  const pid_t helper = fork();
  if (helper == 0) {
    for (;;) pause();
  }
  [[maybe_unused]] const ssize_t written = write(report, &helper, sizeof helper);
}

// Ended: no such process, or one that only waits to be reaped.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t name_end = text.rfind(')');
  // The state follows ") " after the command name, so `name_end + 2` is its letter; a missing file
  // reads as empty text with no ')', counted as ended.
  return name_end == std::string::npos || text.compare(name_end + 2, 1, "Z") == 0;
}

bool EndsWithin(pid_t pid, std::chrono::milliseconds time) {
  const auto deadline = std::chrono::steady_clock::now() + time;
  while (!Ended(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(ExitDeadline, EndsAStuckProcessWithItsHelpersAfterItsLastStep) {
  testing::TempDir folder;
  const std::string marker = folder.Path() + "last-step";
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const auto started = std::chrono::steady_clock::now();
  const int status = RunInChild([&] {
    StartHelper(pipe_ends[1]);
    ExitDeadline& deadline = ExitDeadline::Process();
    // `marker` is captured by reference; the child's main thread is paused in its loop, so the
    // reference is still live when the watcher thread runs this.
    deadline.SetLastStep([&] { std::ofstream(marker) << "done"; });
    deadline.Arm(100ms);
    // A teardown that never ends.
    for (;;) pause();
    return kReturnedByItself;
  });
  EXPECT_EQ(status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  pid_t helper = 0;
  // The child wrote the helper's id before arming, and the pipe's buffer keeps it after the child
  // is gone.
  ASSERT_EQ(read(pipe_ends[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
  EXPECT_TRUE(EndsWithin(helper, 5s)) << "the helper process was left running";
  std::ifstream written(marker);
  std::string text;
  written >> text;
  EXPECT_EQ(text, "done");
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

TEST(ExitDeadline, HeldOrUnarmedItNeverFires) {
  const int status = RunInChild([] {
    ExitDeadline& deadline = ExitDeadline::Process();
    deadline.Arm(50ms);
    // Hold clears `due_`, so the watcher waits with no deadline; 300 ms is six times the 50 ms
    // budget.
    deadline.Hold();
    std::this_thread::sleep_for(300ms);
    return kReturnedByItself;
  });
  EXPECT_EQ(status, kReturnedByItself);
}

TEST(ExitDeadline, ArmingAgainKeepsTheEarlierDeadline) {
  const auto started = std::chrono::steady_clock::now();
  const int status = RunInChild([] {
    ExitDeadline& deadline = ExitDeadline::Process();
    deadline.Arm(100ms);
    // `due_` is already set, so this returns at once and 100 ms stands; a 60 s deadline would
    // break the 10 s bound below.
    deadline.Arm(60s);
    for (;;) pause();
    return kReturnedByItself;
  });
  EXPECT_EQ(status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

}  // namespace
}  // namespace websaver
