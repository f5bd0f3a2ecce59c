// Standing in for the system's "a screensaver is running" switch and the
// cursor's display counter, for the show's window, on whichever display
// server the services serve. Main thread only.
//
// While the switch is on, the display server's own screen saver is held
// off, the show's window is kept above every other window, and the keyboard
// and pointer are taken by it. The cursor counter starts at 0; below 0 the
// cursor is hidden. Whatever is still held or hidden is given back when the
// state is destroyed.
#pragma once

#include <gtk/gtk.h>

#include "display/display_services.h"

namespace websaver {

class ScreenSaverState {
 public:
  ScreenSaverState(GtkWindow* window, const DisplayServices& display) : window_(window), display_(display) {}
  ~ScreenSaverState();
  ScreenSaverState(const ScreenSaverState&) = delete;
  ScreenSaverState& operator=(const ScreenSaverState&) = delete;

  void SetRunning(bool running);
  void ShowCursor(bool show);
  // The show's windows changed, as when a monitor came: a hidden cursor is
  // hidden over the windows there are now.
  void WindowsChanged();

 private:
  GtkWindow* window_;
  DisplayServices display_;
  bool running_ = false;
  int cursor_counter_ = 0;
};

}  // namespace websaver
