// Runs part of a test in a forked child, for conditions that must not touch
// the test process itself: another user id, a file-size limit.
#pragma once

#include <functional>

namespace websaver::testing {

// Forks, runs `body` in the child and returns its result as the child's exit
// status (-1 when the child did not exit normally).
int RunInChild(const std::function<int()>& body);

// In a child: becomes the unprivileged user "nobody" when running as root.
// Returns false when that fails.
bool DropRootPrivileges();

}  // namespace websaver::testing
