// The Unix side of the command line, read before the Windows switches: the
// options of a screensaver host that gives the show a window of its own
// (XScreenSaver, xsecurelock, the MATE and Xfce screensavers), and the
// options every Unix program answers.
//
//   -window-id ID, --window-id ID   show inside the host's window ID (0x hex or decimal)
//   -root, --root                   inside $XSCREENSAVER_WINDOW when it is set, else on the whole screen
//   (no argument)                   inside $XSCREENSAVER_WINDOW when it is set
//   --display-server=x11|wayland    the display server to use, instead of the session's
//   (also --display-server NAME)
//   -h, -help, --help               the usage to stdout, and end, without reading any settings
//   -v, -version, --version         the version to stdout, and end, likewise
//
// The short spellings, in small letters as typed, are taken from the Windows
// switches, where a dash and a letter other than A, C or P would start the
// show: "/h", "/v", "-H" and "-V" still do. Any other argument that starts
// with "--" is a mistake: a usage to stderr and exit status 2, never a show
// by accident. The display-server option goes with any other argument and
// is taken out of those the Windows switches read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/window_handle.h"

namespace websaver {

enum class UnixAction { kRun, kHelp, kVersion, kUsageError };

enum class DisplayServerKind { kX11, kWayland };

struct UnixOptions {
  UnixAction action = UnixAction::kRun;
  // The host's window the show runs in; 0 when the show is not hosted.
  WindowHandle host_window = 0;
  // The display server asked for; nullopt for the session's own.
  std::optional<DisplayServerKind> display_server = std::nullopt;
  // The arguments left for the Windows switches, in their order.
  std::vector<std::string> switches = {};
  // What was wrong, for kUsageError.
  std::string error = {};
};

// `arguments` excludes the program name; `xscreensaver_window` is the
// variable's value, or nullopt when it is not set.
UnixOptions ParseUnixOptions(const std::vector<std::string>& arguments,
                             std::optional<std::string_view> xscreensaver_window);

// What --help prints, for `program` (the name it was started as).
std::string UsageText(std::string_view program);
// Its first lines, printed after a mistake.
std::string ShortUsageText(std::string_view program);

}  // namespace websaver
