#include "platform/single_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace websaver {

std::string SingleInstanceLock::LockFilePath(std::string_view name) {
  const char* runtime_folder = std::getenv("XDG_RUNTIME_DIR");
  if (runtime_folder && *runtime_folder == '/') return std::string(runtime_folder) + "/" + std::string(name) + ".lock";
  return "/tmp/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
}

SingleInstanceLock::SingleInstanceLock(std::string_view name) {
  // O_NOFOLLOW: a link planted under the predictable name cannot redirect
  // the open. O_CLOEXEC: helper processes (the browser's) must not inherit
  // the lock and keep it after we end.
  fd_ = open(LockFilePath(name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    acquired_ = true;
    return;
  }
  int result;
  do {
    result = flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  acquired_ = result == 0 || errno != EWOULDBLOCK;
}

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace websaver
