/*
 * Exercises ParseUnixOptions through tables: where the host window comes from, which arguments
 * answer help or version or are refused, how the display-server option leaves the switches, and
 * which display-server names are refused. It also checks that UsageText names every option. Each
 * table runs in a loop, with the arguments joined into a bracketed label for failure messages.
 */
#include "app/unix_options.h"

#include <gtest/gtest.h>

namespace websaver {
namespace {

// Covers the arguments alone, the variable alone and both together: an explicit id beats the
// variable, and the variable counts only after -root or with no arguments.
TEST(ParseUnixOptions, FindsTheHostsWindow) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string_view> xscreensaver_window;
    WindowHandle host_window;
  };
  // {"-root"} with "0" gives 0 because an id of 0 is refused; "/s" with the variable set stays
  // unhosted because the switch list is not empty.
  const Case cases[] = {
      // XScreenSaver passes hex, xsecurelock decimal.
      {{"-window-id", "0x2a00007"}, std::nullopt, 0x2a00007},
      {{"--window-id", "44040199"}, std::nullopt, 44040199},
      {{"--window-id", "0X1F"}, "77", 0x1f},
      // XScreenSaver's settings preview appends the option to the command.
      {{"--root", "--window-id", "0x400001"}, "0x500001", 0x400001},
      {{"-root"}, "44040199", 44040199},
      {{"--root"}, "0x2a00007", 0x2a00007},
      {{}, "0x2a00007", 0x2a00007},
      // Not hosted: the full-screen show, or the Windows switches.
      {{"-root"}, std::nullopt, 0},
      {{"-root"}, "not a window", 0},
      {{"-root"}, "0", 0},
      {{}, std::nullopt, 0},
      {{"/s"}, "0x2a00007", 0},
      {{"/p", "1234"}, "0x2a00007", 0},
      {{"/c"}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += "[" + argument + "]";
    const UnixOptions options = ParseUnixOptions(c.arguments, c.xscreensaver_window);
    EXPECT_EQ(options.action, UnixAction::kRun) << shown;
    EXPECT_EQ(options.host_window, c.host_window) << shown;
  }
}

// Every case passes a set XSCREENSAVER_WINDOW, so the expected host window of 0 shows that help,
// version and error results carry none of it and that a Windows switch keeps the show unhosted.
TEST(ParseUnixOptions, AnswersHelpAndVersionAndRefusesTheUnknown) {
  struct Case {
    std::vector<std::string> arguments;
    UnixAction action;
    const char* error;
  };
  // "-H", "-V", "-hx" and "-HELP" run because matching is exact and case-sensitive; they are left
  // to the Windows switches.
  const Case cases[] = {
      {{"--help"}, UnixAction::kHelp, ""},
      {{"/s", "--help"}, UnixAction::kHelp, ""},
      {{"--version"}, UnixAction::kVersion, ""},
      // The spellings users type.
      {{"-h"}, UnixAction::kHelp, ""},
      {{"-help"}, UnixAction::kHelp, ""},
      {{"-v"}, UnixAction::kVersion, ""},
      {{"-version"}, UnixAction::kVersion, ""},
      {{"-root", "-v"}, UnixAction::kVersion, ""},
      {{"--fullscreen"}, UnixAction::kUsageError, "unknown option --fullscreen"},
      {{"--"}, UnixAction::kUsageError, "unknown option --"},
      {{"-window-id"}, UnixAction::kUsageError, "-window-id needs the id of an X window"},
      {{"--window-id", "0"}, UnixAction::kUsageError, "not the id of an X window: 0"},
      {{"--window-id", "-5"}, UnixAction::kUsageError, "not the id of an X window: -5"},
      {{"--window-id", "0x"}, UnixAction::kUsageError, "not the id of an X window: 0x"},
      {{"--window-id", "12ab"}, UnixAction::kUsageError, "not the id of an X window: 12ab"},
      {{"--window-id", "99999999999"}, UnixAction::kUsageError, "not the id of an X window: 99999999999"},
      // Other single-dash words are Windows switches: the run-mode table reads
      // them, capitals and slashes included.
      {{"-s"}, UnixAction::kRun, ""},
      {{"-c"}, UnixAction::kRun, ""},
      {{"-p", "1234"}, UnixAction::kRun, ""},
      {{"-a", "1234"}, UnixAction::kRun, ""},
      {{"-H"}, UnixAction::kRun, ""},
      {{"-V"}, UnixAction::kRun, ""},
      {{"/h"}, UnixAction::kRun, ""},
      {{"/v"}, UnixAction::kRun, ""},
      {{"-hx"}, UnixAction::kRun, ""},
      {{"-HELP"}, UnixAction::kRun, ""},
  };
  for (const Case& c : cases) {
    const UnixOptions options = ParseUnixOptions(c.arguments, "0x2a00007");
    // Labels with the first argument only; each case has at least one.
    EXPECT_EQ(options.action, c.action) << c.arguments[0];
    EXPECT_EQ(options.error, c.error) << c.arguments[0];
    EXPECT_EQ(options.host_window, 0u) << c.arguments[0];
  }
}

TEST(ParseUnixOptions, TakesTheDisplayServerOutOfTheSwitches) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<DisplayServerKind> display_server;
    std::vector<std::string> switches;
    WindowHandle host_window;
  };
  // The -window-id case keeps "--window-id" in the switches but not its value, and "-root" stays
  // too while still taking the variable's window; with two display-server options the last one
  // wins.
  const Case cases[] = {
      {{"--display-server=x11"}, DisplayServerKind::kX11, {}, 0x2a00007},
      {{"--display-server=wayland", "/s"}, DisplayServerKind::kWayland, {"/s"}, 0},
      {{"/p", "1234", "-display-server=x11"}, DisplayServerKind::kX11, {"/p", "1234"}, 0},
      {{"--display-server", "wayland", "/c"}, DisplayServerKind::kWayland, {"/c"}, 0},
      {{"-display-server", "x11", "-root"}, DisplayServerKind::kX11, {"-root"}, 0x2a00007},
      {{"--display-server=wayland", "--display-server=x11"}, DisplayServerKind::kX11, {}, 0x2a00007},
      {{"--window-id", "0x400001", "--display-server=x11"}, DisplayServerKind::kX11, {"--window-id"}, 0x400001},
      {{"/s"}, std::nullopt, {"/s"}, 0},
      {{}, std::nullopt, {}, 0x2a00007},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += "[" + argument + "]";
    const UnixOptions options = ParseUnixOptions(c.arguments, "0x2a00007");
    EXPECT_EQ(options.action, UnixAction::kRun) << shown;
    EXPECT_EQ(options.display_server, c.display_server) << shown;
    EXPECT_EQ(options.switches, c.switches) << shown;
    EXPECT_EQ(options.host_window, c.host_window) << shown;
  }
}

TEST(ParseUnixOptions, RefusesAnUnknownDisplayServer) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  // A capitalised name, an unknown one, an empty joined value, and the separate form with nothing
  // after it; the last is caught even though "/s" comes first.
  const Case cases[] = {
      {{"--display-server=X11"}, "not a display server: X11"},
      {{"--display-server=mir", "/s"}, "not a display server: mir"},
      {{"--display-server="}, "not a display server: "},
      {{"/s", "--display-server"}, "--display-server needs x11 or wayland"},
  };
  for (const Case& c : cases) {
    // No variable is set, so nothing but the display-server option can produce these errors.
    const UnixOptions options = ParseUnixOptions(c.arguments, std::nullopt);
    EXPECT_EQ(options.action, UnixAction::kUsageError) << c.error;
    EXPECT_EQ(options.error, c.error);
  }
}

TEST(UsageText, NamesTheProgramAndEveryOption) {
  // The name goes into the text as given, spaces included.
  const std::string usage = UsageText("Web Show");
  EXPECT_TRUE(usage.starts_with("Usage: Web Show "));
  // Looks for each option spelling somewhere in the text, not in any order.
  for (const char* option : {"/s", "/c", "/p ID", "/a ID", "-window-id ID", "-root", "--display-server=x11|wayland",
                             "-h", "--help", "-v", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace websaver
