// Standing in for the system's "a screensaver is running" switch and the
// cursor's display counter, on X11.
//
// While a show runs, the X server's own screen saver is suspended and the
// keyboard and pointer are grabbed by the show's window, so no other program
// takes the input and nothing starts another saver on top.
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
  // Input can only be grabbed for a window on screen, and not while another
  // program holds it: until then the grab is tried again and again.
  void GrabInput();
  bool TryToGrabInput();
  static gboolean OnGrabRetry(gpointer state);

  GtkWindow* window_;
  bool running_ = false;
  guint grab_retry_ = 0;
  int cursor_counter_ = 0;
};

}  // namespace websaver
