/*
 * Runs test code apart from the test process, either as a fork of it or as a fresh start of the
 * same program. RunInChild forks, and the body's return value travels back only as the exit
 * status. RunThisTestInAChild spawns /proc/self/exe filtered to the current gtest test, with a
 * merged environment and both output streams sent to one file, then waits with a deadline and
 * reports through gtest. DropRootPrivileges is for code already running in such a child.
 */
#include "testing/run_in_child.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "testing/temp_dir.h"

namespace websaver::testing {

int RunInChild(const std::function<int()>& body) {
  pid_t child = fork();
  // _exit skips atexit handlers and static destructors, so the child does not tear down or flush
  // the parent's copies of them.
  if (child == 0) _exit(body());
  int status = 0;
  // A failed fork, a failed wait or a death by signal all give -1; a body that returns -1 exits
  // with 255, which is not confused with it.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The given variables come first; an inherited one is kept only when no given entry is its name
// followed by '='. With set {"A=1"}, an inherited "A=0" is dropped but "AB=2" is kept.
void RunThisTestInAChild(const std::vector<std::string>& set, const std::string& output) {
  std::vector<std::string> environment = set;
  for (char** variable = environ; *variable; ++variable) {
    const std::string_view name(*variable, std::strcspn(*variable, "="));
    if (std::none_of(set.begin(), set.end(), [&](const std::string& given) {
          return given.starts_with(name) && given.size() > name.size() && given[name.size()] == '=';
        })) {
      environment.emplace_back(*variable);
    }
  }
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  std::vector<std::string> arguments = {"/proc/self/exe",
                                        "--gtest_filter=" + std::string(test.test_suite_name()) + "." + test.name()};
  // The char* arrays point into the strings themselves, so arguments and environment must stay
  // unchanged until posix_spawn returns; the temporary arrays built in that call last until then.
  const auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> list;
    for (std::string& text : strings) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
  };
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdout is opened on the output file, truncated and with mode 0600, and stderr is then
  // duplicated onto it, so both streams land in the same file in the order they are written.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, pointers(arguments).data(),
                                  pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0);

  // Waits for the child's end itself, as long as a slow machine may need.
  const int child_fd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  ASSERT_GE(child_fd, 0);
  pollfd ended{child_fd, POLLIN, 0};
  // The pidfd becomes readable when the child ends, so poll returns 1 then, or 0 after 60000 ms.
  const bool in_time = poll(&ended, 1, 60000) == 1;
  close(child_fd);
  // A child still running after the minute is killed, so the waitpid below returns instead of
  // blocking, and it still reaps the child.
  if (!in_time) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);

  EXPECT_TRUE(in_time) << "the child did not end";
  // Attaches the child's captured output to the failure, since its own gtest report went to the
  // file and not here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFileOrFail(output);
}

bool DropRootPrivileges() {
  if (geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  // Supplementary groups and the group id go first, because once the user id is no longer root the
  // process may no longer change them.
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

}  // namespace websaver::testing
