/*
 * Drives the folder functions through tables of environment values, setting the variables with
 * ScopedVariable for each case and comparing the returned paths.
 */
#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/scoped_variable.h"

namespace websaver {
namespace {

using testing::ScopedVariable;

TEST(UserFolders, AbsoluteVariablesNameTheFoldersOthersAreIgnored) {
  // A fixed HOME makes the fallback paths predictable.
  ScopedVariable home("HOME", "/home/someone");
  struct Case {
    std::optional<std::string> value;
    std::string config, data, cache;
  };
  const Case cases[] = {
      {"/elsewhere", "/elsewhere", "/elsewhere", "/elsewhere"},
      {std::nullopt, "/home/someone/.config", "/home/someone/.local/share", "/home/someone/.cache"},
      {"", "/home/someone/.config", "/home/someone/.local/share", "/home/someone/.cache"},
      {"relative/folder", "/home/someone/.config", "/home/someone/.local/share", "/home/someone/.cache"},
  };
  for (const Case& c : cases) {
    // All three variables get the same value in each case, so one row checks all three functions
    // at once.
    ScopedVariable config("XDG_CONFIG_HOME", c.value);
    ScopedVariable data("XDG_DATA_HOME", c.value);
    ScopedVariable cache("XDG_CACHE_HOME", c.value);
    // Labels each failure with the case's value, or "(unset)" for nullopt.
    const std::string label = c.value.value_or("(unset)");
    EXPECT_EQ(UserConfigFolder(), c.config) << label;
    EXPECT_EQ(UserDataFolder(), c.data) << label;
    EXPECT_EQ(UserCacheFolder(), c.cache) << label;
  }
}

TEST(UserFolders, SystemConfigFoldersInOrderRelativeOnesIgnored) {
  struct Case {
    std::optional<std::string> value;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {std::nullopt, {"/etc/xdg"}},
      {"", {"/etc/xdg"}},
      {"/etc/fleet", {"/etc/fleet"}},
      {"/etc/fleet/:/etc/xdg", {"/etc/fleet/", "/etc/xdg"}},
      {"relative:/etc/xdg::also/relative:/opt/site", {"/etc/xdg", "/opt/site"}},
      {"relative", {}},
  };
  for (const Case& c : cases) {
    ScopedVariable dirs("XDG_CONFIG_DIRS", c.value);
    EXPECT_EQ(SystemConfigFolders(), c.folders) << c.value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace websaver
