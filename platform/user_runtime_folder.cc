/*
 * Fills in $XDG_RUNTIME_DIR only when it is unset and the per-user folder passes the checks below.
 */
#include "platform/user_runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace websaver {

void SetMissingRuntimeFolder(const std::string& base) {
  if (std::getenv("XDG_RUNTIME_DIR")) return;
  const std::string folder = base + "/" + std::to_string(getuid());
  // lstat is used, so a symbolic link fails the S_ISDIR check and is not followed.
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid() ||
      (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return;
  }
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace websaver
