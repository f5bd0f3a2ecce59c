/*
 * Holds off the X server's screen saver by setting its timeout to 0, and puts the saved settings
 * back on release. On hold the settings are saved, and a copy is handed to ExitDeadline as the
 * last step, so a forced exit restores them over a fresh connection. Release restores them and
 * clears that step.
 */
#include <gdk/gdkx.h>

#include <string>

#include "platform/exit_deadline.h"
#include "platform/x11/x11_display.h"

namespace websaver {
namespace {

// Puts the server's settings back from a connection of its own, for a
// thread other than the main one.
void RestoreBlankingApart(const std::string& display_name, int timeout, int interval, int prefer_blanking,
                          int allow_exposures) {
  // A connection of its own, opened by name, because the toolkit's connection belongs to the main
  // thread.
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return;
  XSetScreenSaver(display, timeout, interval, prefer_blanking, allow_exposures);
  XCloseDisplay(display);
}

}  // namespace

void X11ScreenSaverHold::SetHeld(bool held) {
  GdkDisplay* gdk_display = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(gdk_display)) return;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  BlankingSettings& saved = saved_blanking_;
  if (held) {
    // The interval, blanking and exposure settings are kept and only the timeout is set to 0. For
    // example, a saved timeout of 600 becomes 0 and is 600 again on release.
    XGetScreenSaver(display, &saved.timeout, &saved.interval, &saved.prefer_blanking, &saved.allow_exposures);
    XSetScreenSaver(display, 0, saved.interval, saved.prefer_blanking, saved.allow_exposures);
    // The name is copied into a string because DisplayString points into the display connection.
    // `saved` is copied so that the step keeps these values whatever happens to the member later.
    ExitDeadline::Process().SetLastStep([name = std::string(DisplayString(display)), saved] {
      RestoreBlankingApart(name, saved.timeout, saved.interval, saved.prefer_blanking, saved.allow_exposures);
    });
  } else {
    XSetScreenSaver(display, saved.timeout, saved.interval, saved.prefer_blanking, saved.allow_exposures);
    // An empty step means a forced exit after release does not restore a second time.
    ExitDeadline::Process().SetLastStep({});
  }
  // Flushed so the server has the new timeout without waiting for other requests.
  XFlush(display);
}

}  // namespace websaver
