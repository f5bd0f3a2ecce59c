// The screensaver command line and the run mode it chooses.
//
//   (none)       configure (1)
//   /c           configure (2); anything after the letter is ignored
//   /s, /x, ...  show (3): any switch letter but A, C or P
//   /p <window>  preview (4) inside <window>; /p alone configures (1)
//   /a <window>  change password (5); /a alone configures (1)
//
// The first character of the first argument is the switch character,
// whatever it is ('/', '-', ...); the letter after it counts, in any case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/window_handle.h"

namespace websaver {

enum RunModes : std::int32_t {
  kConfigureMode = 1,
  kConfigureSwitchMode = 2,
  kShowMode = 3,
  kPreviewMode = 4,
  kPasswordMode = 5,
};

struct StartupValues {
  std::int32_t RunMode = kConfigureMode;
  // The window given after /p or /a; 0 otherwise or when it is not a
  // whole number.
  WindowHandle ParentWindow = 0;
  // The window in front when a show started; it gets the front back after.
  WindowHandle SavedForegroundWindow = 0;
};

// `arguments` excludes the program name. `foreground_window` is asked only
// in show mode. A first argument with no letter after its switch character
// (empty, or a single character) configures (1).
StartupValues ParseCommandLine(const std::vector<std::string>& arguments,
                               const std::function<WindowHandle()>& foreground_window);

// The window handle a second argument names: a whole number (decimal, or hex
// after "$" or "0x") taken as a handle unchanged; 0 when it is not one.
WindowHandle ParseParentWindow(std::string_view argument);

}  // namespace websaver
