// The display server's services, as the show, the settings dialog and the
// preview use them: one implementation of each per display server, made
// together by app/main.cc (the only place that picks them) and outliving
// every window that uses them. Main thread only.
#pragma once

#include "display/cursor_hiding.h"
#include "display/foreground_window.h"
#include "display/host_window.h"
#include "display/input_grab.h"
#include "display/monitors.h"
#include "display/screen_saver_hold.h"
#include "display/stay_on_top.h"

namespace websaver {

struct DisplayServices {
  ScreenSaverHold& screen_saver;
  InputGrab& input;
  StayOnTop& on_top;
  CursorHiding& cursor;
  HostWindows& host_windows;
  ForegroundWindow& foreground_window;
  Monitors& monitors;
};

}  // namespace websaver
