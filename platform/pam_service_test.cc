#include "platform/pam_service.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace websaver {
namespace {

struct Case {
  const char* variable;  // $WEBSAVER_PAM_SERVICE; null: unset
  const char* in_builds_for_tests;
};

const Case kCases[] = {
    {nullptr, "websaver"},
    {"", "websaver"},
    {"websaver-test-deny-4711", "websaver-test-deny-4711"},
    {"su", "su"},
    {"common_auth.local", "common_auth.local"},
    // Not plain names of /etc/pam.d.
    {"../shadow", "websaver"},
    {"/etc/pam.d/su", "websaver"},
    {".", "websaver"},
    {"..", "websaver"},
    {".hidden", "websaver"},
    {"two words", "websaver"},
    {"name\n", "websaver"},
    {"caf\xc3\xa9", "websaver"},
};

void ExpectServices(bool built_for_tests) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.variable ? c.variable : "(unset)");
    if (c.variable) {
      setenv("WEBSAVER_PAM_SERVICE", c.variable, 1);
    } else {
      unsetenv("WEBSAVER_PAM_SERVICE");
    }
    EXPECT_EQ(PamServiceName(), built_for_tests ? c.in_builds_for_tests : "websaver");
  }
  unsetenv("WEBSAVER_PAM_SERVICE");
}

// This file is built twice: into the prompt's tests as the program for the
// tests is built, and into the unit tests as the installed program is.
#ifdef WEBSAVER_TEST_HOOKS
TEST(PamServiceName, InBuildsForTestsTakesAPlainNameFromTheEnvironment) { ExpectServices(true); }
#else
TEST(PamServiceName, InTheInstalledProgramIgnoresTheEnvironment) { ExpectServices(false); }
#endif

}  // namespace
}  // namespace websaver
