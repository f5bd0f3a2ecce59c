// Stand-ins for GetForegroundWindow and SetForegroundWindow: the EWMH active
// window (_NET_ACTIVE_WINDOW) of the default X display. Without a window
// manager there is no active window: the first gives 0 and the second does
// nothing. Both open their own short display connection, so they work
// before and after the toolkit owns one.
#pragma once

#include "core/window_handle.h"

namespace websaver {

// The active window, or 0 (no display, no window manager, none active).
WindowHandle GetForegroundWindow();

// Asks the window manager to activate `window`, as a pager would (which
// focus-stealing prevention lets through). 0 does nothing.
void SetForegroundWindow(WindowHandle window);

}  // namespace websaver
