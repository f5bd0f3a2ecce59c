/*
 * Tests ResolveProgramPath against a fixed set of executables instead of the file system. Names
 * holding a '/' keep their form, and bare names walk the search path in order.
 */
#include "platform/program_path.h"

#include <gtest/gtest.h>

#include <set>

namespace websaver {
namespace {

TEST(ResolveProgramPath, KeepsTheNameTheProgramWasStartedAs) {
  // The space in "Web Show" checks that names are never split.
  std::set<std::string> executables = {"/usr/bin/websaver", "/home/u/savers/Web Show", "/work/websaver"};
  auto is_executable = [&](const std::string& path) { return executables.count(path) != 0; };
  struct Case {
    const char* argv0;
    const char* path_variable;
    const char* expected;
  };
  // The ".." case shows that the path is not normalized. In "/bin:/usr/bin" only the later folder
  // holds the file, so the search reaches the second entry.
  const Case cases[] = {
      {"/home/u/savers/Web Show", "/usr/bin", "/home/u/savers/Web Show"},
      {"savers/Web Show", "/usr/bin", "/home/u/savers/Web Show"},
      {"./savers/Web Show", "/usr/bin", "/home/u/savers/Web Show"},
      {"../u/savers/Web Show", "/usr/bin", "/home/u/../u/savers/Web Show"},
      {"websaver", "/bin:/usr/bin", "/usr/bin/websaver"},
      {"Web Show", "/usr/bin:savers", "/home/u/savers/Web Show"},
      {"websaver", "/bin::/usr/bin", "/usr/bin/websaver"},
      {"websaver", "/bin", ""},
      {"", "/usr/bin", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveProgramPath(c.argv0, c.path_variable, "/home/u", is_executable), c.expected) << c.argv0;
  }
}

TEST(ResolveProgramPath, EmptyPathEntryMeansTheCurrentFolder) {
  auto is_executable = [](const std::string& path) { return path == "/work/websaver"; };
  EXPECT_EQ(ResolveProgramPath("websaver", "/bin::/usr/bin", "/work", is_executable), "/work/websaver");
  // A current folder that already ends in '/' gets no second one, and a trailing ':' counts as an
  // empty entry.
  EXPECT_EQ(ResolveProgramPath("websaver", "/bin:", "/work/", is_executable), "/work/websaver");
}

}  // namespace
}  // namespace websaver
