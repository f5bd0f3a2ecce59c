// Standing in for the system's "a screensaver is running" switch and the
// cursor's display counter, on X11. Main thread only.
//
// While a show runs, the X server's own screen saver (its blanking) is held
// off by setting its timeout to 0, and the keyboard and pointer are grabbed
// by the show's window, so no other program takes the input and nothing
// starts another saver on top. Display power management (DPMS) is left to
// run: a screensaver on the original system lets the power settings turn
// the display off too. The server's settings are put back when the show
// stops, also by a forced exit at the ending's deadline; a process killed
// outright leaves the timeout at 0 (the server has no per-client undo for
// it).
//
// The cursor counter starts at 0; below 0 the cursor is hidden over the
// whole screen (XFixes), as the show covers it.
#pragma once

#include <gtk/gtk.h>

namespace websaver {

class ScreenSaverState {
 public:
  explicit ScreenSaverState(GtkWindow* window) : window_(window) {}
  ~ScreenSaverState();
  ScreenSaverState(const ScreenSaverState&) = delete;
  ScreenSaverState& operator=(const ScreenSaverState&) = delete;

  void SetRunning(bool running);
  void ShowCursor(bool show);

 private:
  // The server's screen-saver settings, as XGetScreenSaver gives them.
  struct BlankingSettings {
    int timeout;
    int interval;
    int prefer_blanking;
    int allow_exposures;
  };

  // Input can only be grabbed for a window on screen, and not while another
  // program holds it: until then the grab is tried again and again.
  void GrabInput();
  bool TryToGrabInput();
  static gboolean OnGrabRetry(gpointer state);

  GtkWindow* window_;
  bool running_ = false;
  BlankingSettings saved_blanking_{};
  guint grab_retry_ = 0;
  int cursor_counter_ = 0;
};

}  // namespace websaver
