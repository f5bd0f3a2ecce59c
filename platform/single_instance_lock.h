// Stand-in for the named mutex that keeps a second copy of the program from
// running: an exclusive flock on a lock file named after the mutex, per user,
// in $XDG_RUNTIME_DIR (else /tmp, with the user id in the name). The kernel
// releases it when the process ends, however it ends.
#pragma once

#include <string>
#include <string_view>

namespace websaver {

class SingleInstanceLock {
 public:
  // Tries once to take the lock for `name`; never waits.
  explicit SingleInstanceLock(std::string_view name);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // False when another process holds the lock. When the lock file cannot be
  // opened at all (say, another user planted one in /tmp), the guard is
  // unavailable and this is true: a saver that will not start is worse than
  // two that run at once.
  bool Acquired() const { return acquired_; }

  // Where the lock file for `name` lives for this user.
  static std::string LockFilePath(std::string_view name);

 private:
  int fd_ = -1;
  bool acquired_ = false;
};

}  // namespace websaver
