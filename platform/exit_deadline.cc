#include "platform/exit_deadline.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace websaver {
namespace {

struct ProcessState {
  char state;  // 'R', 'S', 'Z' (ended, not yet reaped), ...
  pid_t parent;
};

// The state and parent of `pid`, from /proc; nullopt when it cannot be read
// (the process is gone).
std::optional<ProcessState> StateOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* file = std::fopen(path, "re");
  if (!file) return std::nullopt;
  char text[1024];
  const size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[length] = '\0';
  // The command name, in parentheses, may hold anything but ends at the
  // last ')'; then come the state and the parent.
  const std::string stat(text);
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  char state = 0;
  int parent = 0;
  if (std::sscanf(stat.c_str() + name_end + 1, " %c %d", &state, &parent) != 2) return std::nullopt;
  return ProcessState{state, static_cast<pid_t>(parent)};
}

bool Ended(pid_t pid) {
  const std::optional<ProcessState> process = StateOf(pid);
  return !process || process->state == 'Z' || process->state == 'X';
}

std::vector<pid_t> Descendants(pid_t ancestor) {
  std::multimap<pid_t, pid_t> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(entry->d_name, &end, 10);
      if (*end != '\0' || pid <= 0) continue;
      const std::optional<ProcessState> process = StateOf(static_cast<pid_t>(pid));
      children.emplace(process ? process->parent : 0, static_cast<pid_t>(pid));
    }
    closedir(proc);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> pending{ancestor};
  while (!pending.empty()) {
    const pid_t parent = pending.back();
    pending.pop_back();
    const auto [first, last] = children.equal_range(parent);
    for (auto child = first; child != last; ++child) {
      found.push_back(child->second);
      pending.push_back(child->second);
    }
  }
  return found;
}

}  // namespace

void EndHelperProcesses() {
  // Stopped first, so that none starts another while the tree is walked.
  const std::vector<pid_t> helpers = Descendants(getpid());
  for (pid_t helper : helpers) kill(helper, SIGSTOP);
  std::vector<pid_t> killed = Descendants(getpid());
  for (pid_t helper : killed) kill(helper, SIGKILL);
  for (pid_t helper : helpers) kill(helper, SIGKILL);
  killed.insert(killed.end(), helpers.begin(), helpers.end());
  // A killed process gives its memory back before it has ended, which can
  // take a while for a web process under load: the program ends after its
  // helpers, unless that takes longer than anyone should wait.
  constexpr auto kLongestWait = std::chrono::milliseconds(250);
  const auto give_up = std::chrono::steady_clock::now() + kLongestWait;
  while (!std::all_of(killed.begin(), killed.end(), Ended) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

ExitDeadline& ExitDeadline::Process() {
  static ExitDeadline* deadline = new ExitDeadline;
  return *deadline;
}

void ExitDeadline::Arm(std::chrono::milliseconds budget) {
  std::lock_guard lock(mutex_);
  if (due_) return;
  due_ = std::chrono::steady_clock::now() + budget;
  if (!watcher_) {
    watcher_.emplace(&ExitDeadline::Watch, this);
    // Never joined: it lives as long as the process, which it may end.
    watcher_->detach();
  }
  changed_.notify_all();
}

void ExitDeadline::Hold() {
  std::lock_guard lock(mutex_);
  due_.reset();
  changed_.notify_all();
}

void ExitDeadline::SetLastStep(std::function<void()> step) {
  std::lock_guard lock(mutex_);
  last_step_ = std::move(step);
}

void ExitDeadline::Watch() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!due_) {
      changed_.wait(lock);
      continue;
    }
    const std::chrono::steady_clock::time_point due = *due_;
    changed_.wait_until(lock, due);
    // Held or moved meanwhile, the deadline is looked at afresh.
    if (due_ && *due_ == due && std::chrono::steady_clock::now() >= due) break;
  }
  const std::function<void()> last_step = last_step_;
  lock.unlock();
  if (last_step) last_step();
  ForceExit();
}

void ExitDeadline::ForceExit() {
  EndHelperProcesses();
  // Nothing flushed or destroyed: the main thread may hold any lock.
  _exit(0);
}

}  // namespace websaver
