// Stand-ins for GetForegroundWindow and SetForegroundWindow: the window the
// user works in before the show, given back to when it ends. Where the
// display server has no such notion, the first gives 0 and the second does
// nothing.
//
// Main thread only. Both may be called before the toolkit has opened its
// display, and after.
#pragma once

#include "core/window_handle.h"

namespace websaver {

class ForegroundWindow {
 public:
  virtual ~ForegroundWindow() = default;

  // The active window, or 0 (no display, no window manager, none active).
  virtual WindowHandle GetForegroundWindow() = 0;

  // Asks for `window` to be made the active window, as a pager would (which
  // focus-stealing prevention lets through). 0 does nothing.
  virtual void SetForegroundWindow(WindowHandle window) = 0;
};

}  // namespace websaver
