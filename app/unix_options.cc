/*
 * Reads the Unix-style options ahead of the Windows switches. Help and version end parsing at
 * once; a display-server option is recorded and dropped; every other argument passes on to
 * switches in order, -window-id and -root included, but not the id after -window-id. The host
 * window comes from -window-id, or else from XSCREENSAVER_WINDOW when -root was given or no switch
 * is left. The helpers only match spellings, and ParseUnixOptions decides what each means.
 */
#include "app/unix_options.h"

#include <charconv>

namespace websaver {
namespace {

// A window id as hosts write it: decimal or 0x hexadecimal, never 0.
std::optional<WindowHandle> ParseWindowId(std::string_view text) {
  int base = 10;
  // A "0x" or "0X" prefix switches to base 16; "0x" alone leaves the text empty and is refused
  // below.
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  WindowHandle id = 0;
  const char* end = text.data() + text.size();
  const auto [parsed_to, error] = std::from_chars(text.data(), end, id, base);
  // Each test refuses one shape: empty text, as after a bare "0x"; a parse error such as a number
  // too large, e.g. "99999999999"; trailing text, e.g. "12ab" stops at 'a'; and 0, which means not
  // hosted.
  if (text.empty() || error != std::errc() || parsed_to != end || id == 0) return std::nullopt;
  return id;
}

bool IsOption(std::string_view argument, std::string_view name) {
  // One or two dashes, so -root and --root are the same; the whole argument must match, with no
  // "=value".
  return argument == std::string("-").append(name) || argument == std::string("--").append(name);
}

// The value of "-name=value" or "--name=value", or nullopt for any other
// argument.
std::optional<std::string_view> JoinedValue(std::string_view argument, std::string_view name) {
  for (std::string_view dashes : {"--", "-"}) {
    const std::string prefix = std::string(dashes).append(name).append("=");
    // The value may be empty: "--display-server=" gives "", which ParseDisplayServer then refuses.
    if (argument.starts_with(prefix)) return argument.substr(prefix.size());
  }
  return std::nullopt;
}

std::optional<DisplayServerKind> ParseDisplayServer(std::string_view name) {
  // Names match case-sensitively, so "X11" is refused.
  if (name == "x11") return DisplayServerKind::kX11;
  if (name == "wayland") return DisplayServerKind::kWayland;
  return std::nullopt;
}

}  // namespace

UnixOptions ParseUnixOptions(const std::vector<std::string>& arguments,
                             std::optional<std::string_view> xscreensaver_window) {
  // Each error returns a fresh UnixOptions, so no host window or switches gathered so far go with
  // it.
  const auto usage_error = [](std::string error) {
    return UnixOptions{.action = UnixAction::kUsageError, .error = std::move(error)};
  };
  std::optional<WindowHandle> given_window;
  bool root = false;
  UnixOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Help and version win wherever they appear, as in "/s --help", but an error in an earlier
    // argument returns first.
    if (argument == "-h" || IsOption(argument, "help")) return UnixOptions{.action = UnixAction::kHelp};
    if (argument == "-v" || IsOption(argument, "version")) return UnixOptions{.action = UnixAction::kVersion};
    std::optional<std::string_view> display_server = JoinedValue(argument, "display-server");
    if (IsOption(argument, "display-server")) {
      if (i + 1 >= arguments.size()) return usage_error(argument + " needs x11 or wayland");
      // Consumes the value, so it is not read as a Windows switch.
      display_server = arguments[++i];
    }
    if (display_server) {
      options.display_server = ParseDisplayServer(*display_server);
      if (!options.display_server) return usage_error("not a display server: " + std::string(*display_server));
      // Skips the push below, taking the option out of the switches; a later display-server option
      // overrides an earlier one.
      continue;
    }
    if (IsOption(argument, "window-id")) {
      if (i + 1 >= arguments.size()) return usage_error(argument + " needs the id of an X window");
      // Consumes the id, so only "-window-id" itself reaches the switches.
      given_window = ParseWindowId(arguments[++i]);
      if (!given_window) return usage_error("not the id of an X window: " + arguments[i]);
    } else if (IsOption(argument, "root")) {
      root = true;
    } else if (argument.starts_with("--")) {
      return usage_error("unknown option " + argument);
    }
    options.switches.push_back(argument);
  }
  // With "/s" and the variable set, no -root is given and switches is not empty, so the show stays
  // unhosted.
  if (!given_window && (root || options.switches.empty()) && xscreensaver_window) {
    // A variable that names no window leaves the show on the whole screen.
    given_window = ParseWindowId(*xscreensaver_window);
  }
  options.host_window = given_window.value_or(0);
  return options;
}

std::string ShortUsageText(std::string_view program) {
  const std::string name(program);
  return "Usage: " + name + " [/s | /c | /p ID | /a ID]\n" +         //
         "       " + name + " [-root] [-window-id ID]\n" +           //
         "       " + name + " --display-server=x11|wayland ...\n" +  //
         "       " + name + " -h | --help | -v | --version\n";
}

std::string UsageText(std::string_view program) {
  // Starts with the short usage, so --help and a usage error begin with the same lines.
  return ShortUsageText(program) +
         "\n"
         "Shows web pages full-screen, with music, as a screensaver.\n"
         "\n"
         "  /s               the show, on the whole screen, until a key or the mouse ends it\n"
         "  /c               the settings dialog (also with no argument)\n"
         "  /p ID            the preview, inside X window ID\n"
         "  /a ID            nothing: the password is your login password\n"
         "  -window-id ID    the show inside a screensaver host's window ID (0x hex or decimal)\n"
         "  -root            the show inside $XSCREENSAVER_WINDOW when it is set, else on the whole screen\n"
         "  --display-server=x11|wayland\n"
         "                   the display server to use, with any of the above; without it, the\n"
         "                   session's: Wayland where it has one, else X11\n"
         "  -h, --help       this text\n"
         "  -v, --version    the version\n"
         "\n"
         "The switch character may be / or -; -h, -help, -v and -version, in small\n"
         "letters, answer as --help and --version do. The settings are read from the file named\n"
         "like the program, with \".002\" added, in the program's folder.\n";
}

}  // namespace websaver
