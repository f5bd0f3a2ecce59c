/*
 * Turns Windows-style screensaver switches into a run mode and, for /p and /a, a parent window
 * handle. ParseCommandLine reads only the character after the first argument's switch character
 * and passes the second argument, when there is one, to ParseParentWindow.
 */
#include "app/command_line.h"

#include "settings/whole_number.h"

namespace websaver {

WindowHandle ParseParentWindow(std::string_view argument) {
  return static_cast<WindowHandle>(ParseWholeNumber(argument).value_or(0));
}

StartupValues ParseCommandLine(const std::vector<std::string>& arguments,
                               const std::function<WindowHandle()>& foreground_window) {
  StartupValues values;
  if (arguments.empty() || arguments[0].size() < 2) return values;
  char letter = arguments[0][1];
  // Only ASCII a to z are raised to capitals, so a byte such as "\xe1" matches no case and falls
  // through to the show.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  bool has_window_argument = arguments.size() >= 2;
  switch (letter) {
    case 'A':
      if (has_window_argument) {
        values.RunMode = kPasswordMode;
        values.ParentWindow = ParseParentWindow(arguments[1]);
      }
      break;
    case 'C':
      values.RunMode = kConfigureSwitchMode;
      break;
    case 'P':
      if (has_window_argument) {
        values.RunMode = kPreviewMode;
        values.ParentWindow = ParseParentWindow(arguments[1]);
      }
      break;
    default:
      values.RunMode = kShowMode;
      // The callback runs here and nowhere else, so other modes never touch the display.
      values.SavedForegroundWindow = foreground_window();
      break;
  }
  return values;
}

}  // namespace websaver
