#include "platform/exit_deadline.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace websaver {
namespace {

// The parent of `pid`, from /proc; 0 when it cannot be read.
pid_t ParentOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* file = std::fopen(path, "re");
  if (!file) return 0;
  char text[1024];
  const size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[length] = '\0';
  // The command name, in parentheses, may hold anything but ends at the
  // last ')'; then come the state and the parent.
  const std::string stat(text);
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return 0;
  char state = 0;
  int parent = 0;
  if (std::sscanf(stat.c_str() + name_end + 1, " %c %d", &state, &parent) != 2) return 0;
  return parent;
}

std::vector<pid_t> Descendants(pid_t ancestor) {
  std::multimap<pid_t, pid_t> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(entry->d_name, &end, 10);
      if (*end != '\0' || pid <= 0) continue;
      children.emplace(ParentOf(static_cast<pid_t>(pid)), static_cast<pid_t>(pid));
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
  for (pid_t helper : Descendants(getpid())) kill(helper, SIGKILL);
  for (pid_t helper : helpers) kill(helper, SIGKILL);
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
