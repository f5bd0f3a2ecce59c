/*
 * Checks ParseCommandLine against a table of argument lists, each with the run mode, parent window
 * and saved foreground window it must yield. It also checks that the foreground callback runs
 * exactly once for a show and never otherwise.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace websaver {
namespace {

// Any nonzero value serves: it only has to differ from the default 0, so that a show's
// SavedForegroundWindow proves the callback's result was stored.
constexpr WindowHandle kForeground = 0x2a00007;

struct CommandLineCase {
  std::vector<std::string> arguments;
  std::int32_t run_mode;
  WindowHandle parent_window;
  WindowHandle saved_foreground_window;
};

TEST(ParseCommandLine, ChoosesTheRunMode) {
  // Edge cases pinned here: "xs" shows, because its second character 's' is the letter, while "s"
  // alone has no letter and configures; a window argument that is no number still gives preview or
  // password mode, with handle 0.
  const CommandLineCase cases[] = {
      {{}, kConfigureMode, 0, 0},
      {{"/c"}, kConfigureSwitchMode, 0, 0},
      {{"/c:1234"}, kConfigureSwitchMode, 0, 0},
      {{"-C"}, kConfigureSwitchMode, 0, 0},
      {{"/c", "1234"}, kConfigureSwitchMode, 0, 0},
      {{"/s"}, kShowMode, 0, kForeground},
      {{"/S"}, kShowMode, 0, kForeground},
      {{"/x"}, kShowMode, 0, kForeground},
      {{"/scr"}, kShowMode, 0, kForeground},
      {{"xs"}, kShowMode, 0, kForeground},
      {{"/1"}, kShowMode, 0, kForeground},
      {{"/p", "1234"}, kPreviewMode, 1234, 0},
      {{"-P", "0x10"}, kPreviewMode, 16, 0},
      {{"/p"}, kConfigureMode, 0, 0},
      {{"/p", "abc"}, kPreviewMode, 0, 0},
      {{"/p", ""}, kPreviewMode, 0, 0},
      {{"/a", "1234"}, kPasswordMode, 1234, 0},
      {{"/a", "0x10"}, kPasswordMode, 16, 0},
      {{"/a", "$10"}, kPasswordMode, 16, 0},
      {{"/a"}, kConfigureMode, 0, 0},
      {{"/a", "abc"}, kPasswordMode, 0, 0},
      {{"/a", "0"}, kPasswordMode, 0, 0},
      {{"/a", "99999999999"}, kPasswordMode, 0, 0},
      {{"/a", "-1"}, kPasswordMode, 0xFFFFFFFFu, 0},
      {{""}, kConfigureMode, 0, 0},
      {{"/"}, kConfigureMode, 0, 0},
      {{"s"}, kConfigureMode, 0, 0},
      {{"", "1234"}, kConfigureMode, 0, 0},
  };
  for (const CommandLineCase& c : cases) {
    std::string shown;
    // Brackets each argument, so an empty argument shows as [] in a failure message.
    for (const std::string& argument : c.arguments) shown += "[" + argument + "]";
    int foreground_asked = 0;
    StartupValues values = ParseCommandLine(c.arguments, [&] {
      ++foreground_asked;
      return kForeground;
    });
    EXPECT_EQ(values.RunMode, c.run_mode) << shown;
    EXPECT_EQ(values.ParentWindow, c.parent_window) << shown;
    EXPECT_EQ(values.SavedForegroundWindow, c.saved_foreground_window) << shown;
    // Counts calls so that a mode which reads the foreground window when it should not fails here.
    EXPECT_EQ(foreground_asked, c.run_mode == kShowMode ? 1 : 0) << shown;
  }
}

TEST(ParseCommandLine, OnlyAsciiLettersAreUpperCased) {
  // "\xe1" is no switch letter in any case: it shows.
  StartupValues values = ParseCommandLine({"/\xe1", "5"}, [] { return WindowHandle{0}; });
  EXPECT_EQ(values.RunMode, kShowMode);
}

}  // namespace
}  // namespace websaver
