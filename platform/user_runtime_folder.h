// $XDG_RUNTIME_DIR for programs started without it. Some screensaver hosts
// (MATE's and Xfce's) start a saver with a short, fixed environment that
// lacks it, yet the sound server's socket lives in that folder, and so does
// the single-instance lock.
#pragma once

#include <string>

namespace websaver {

// When $XDG_RUNTIME_DIR is not set, sets it to `base` + "/<uid>" if that is
// a folder of this user's own that no one else may enter, as the login
// manager makes it. Leaves the variable alone otherwise.
void SetMissingRuntimeFolder(const std::string& base = "/run/user");

}  // namespace websaver
