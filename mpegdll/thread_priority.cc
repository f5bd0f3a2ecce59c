/*
 * Turns priority levels into nice offsets and applies them to the calling thread alone, through
 * setpriority on its thread id. SetCallingThreadPriority clamps the base plus the offset to
 * -20..19 and, when a lower value is refused, falls back to the floor that RLIMIT_NICE allows.
 */
#include "mpegdll/thread_priority.h"

#include <errno.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace websaver::mpegdll {
namespace {

constexpr int kHighestNice = -20;
constexpr int kLowestNice = 19;

bool SetNice(int nice) {
  // On Linux a thread id names that one thread for PRIO_PROCESS.
  return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) == 0;
}

// The lowest nice value RLIMIT_NICE lets an unprivileged thread set.
int LowestAllowedNice() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kHighestNice;
  // The unprivileged floor is 20 minus the limit: a limit of 25 gives -5, and a limit of 0 gives
  // 20, which the caller then never uses.
  return std::clamp(20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40)), kHighestNice, kLowestNice + 1);
}

}  // namespace

int NiceOffsetForLevel(int level) {
  if (level <= -3) return 19;
  if (level >= 3) return -20;
  static constexpr int kOffsets[] = {10, 5, 0, -5, -10};  // -2 .. 2
  return kOffsets[level + 2];
}

int CallingThreadNice() {
  // getpriority can return -1 as a real value, so only errno tells a failure.
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  return errno == 0 ? nice : 0;
}

void SetCallingThreadPriority(int level, int base_nice) {
  const int wanted = std::clamp(base_nice + NiceOffsetForLevel(level), kHighestNice, kLowestNice);
  const int current = CallingThreadNice();
  if (wanted == current || SetNice(wanted) || wanted > current) return;
  const int allowed = LowestAllowedNice();
  if (allowed > wanted && allowed < current) SetNice(allowed);
}

}  // namespace websaver::mpegdll
