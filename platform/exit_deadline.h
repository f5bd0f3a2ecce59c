// The program's promise to end on time: once a show is ending, the process
// is gone, with every process it started, within a short time, whatever
// its parts are doing (a sound device that takes nothing, a web process or
// a PAM module that hangs, a nested loop).
//
// The deadline is armed by the main thread and watched by a thread of its
// own. If teardown has not finished when it passes, that thread runs the
// last step set (which must touch nothing the main thread uses: it gets no
// lock of the program), ends every process the program started, and ends
// the process with status 0. Unarmed, it never fires.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace websaver {

class ExitDeadline {
 public:
  // The deadline of this process, made on first use and never destroyed:
  // it must outlive everything whose teardown it watches, static
  // destructors included.
  static ExitDeadline& Process();

  // From now the process has `budget` to be gone. Does nothing while armed,
  // so the earliest deadline stands. Main thread.
  void Arm(std::chrono::milliseconds budget);
  // Stops the clock, as while a message waits for the user's answer; Arm
  // starts it again. Main thread.
  void Hold();
  // What must still be done if the deadline passes (say, restoring the
  // display's settings); replaces the step set before; an empty function
  // clears it. It runs on the deadline's thread. Main thread.
  void SetLastStep(std::function<void()> step);

 private:
  ExitDeadline() = default;
  void Watch();
  [[noreturn]] void ForceExit();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::chrono::steady_clock::time_point> due_;
  std::function<void()> last_step_;
  std::optional<std::thread> watcher_;
};

// Ends every process this one started, and theirs (WebKit's web and network
// processes, a sound helper), at once, and returns once they have ended, or
// after a quarter of a second at most. Any thread.
void EndHelperProcesses();

}  // namespace websaver
