// Runs part of a test in a forked child, for conditions that must not touch
// the test process itself: another user id, a file-size limit.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace websaver::testing {

// Forks, runs `body` in the child and returns its result as the child's exit
// status (-1 when the child did not exit normally).
int RunInChild(const std::function<int()>& body);

// Runs the current test once more in a process of its own, this program
// started afresh and filtered to the test: for code whose libraries must not
// be forked (a sound server's client library aborts in a forked child). The
// child has this process's environment with the variables `set`
// ("NAME=value") set, which also tells it that it is the child; its output
// goes to `output`. Fails the test unless the child ends, with status 0,
// within a minute.
void RunThisTestInAChild(const std::vector<std::string>& set, const std::string& output);

// In a child: becomes the unprivileged user "nobody" when running as root.
// Returns false when that fails.
bool DropRootPrivileges();

}  // namespace websaver::testing
