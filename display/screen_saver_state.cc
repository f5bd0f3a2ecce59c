/*
 * Drives the display services from two pieces of state. The running switch holds the screen saver,
 * keeps the window on top and grabs input. The cursor counter calls the cursor service only when
 * it crosses zero.
 */
#include "display/screen_saver_state.h"

namespace websaver {

ScreenSaverState::~ScreenSaverState() {
  SetRunning(false);
  while (cursor_counter_ < 0) ShowCursor(true);
}

void ScreenSaverState::SetRunning(bool running) {
  if (running == running_) return;
  running_ = running;
  display_.screen_saver.SetHeld(running);
  if (running) {
    display_.on_top.Keep(window_);
    display_.input.Grab(window_);
  } else {
    display_.input.Release();
    display_.on_top.Release();
  }
}

void ScreenSaverState::WindowsChanged() {
  if (cursor_counter_ >= 0) return;
  // Calls must alternate, so a hidden cursor is shown and hidden again to cover the current
  // windows.
  display_.cursor.SetHidden(window_, false);
  display_.cursor.SetHidden(window_, true);
}

void ScreenSaverState::ShowCursor(bool show) {
  const int before = cursor_counter_;
  cursor_counter_ += show ? 1 : -1;
  // From 0, two hides give -1 (hidden) then -2 (no call), and one show back to -1 keeps it hidden.
  if (before >= 0 && cursor_counter_ < 0) {
    display_.cursor.SetHidden(window_, true);
  } else if (before < 0 && cursor_counter_ >= 0) {
    display_.cursor.SetHidden(window_, false);
  }
}

}  // namespace websaver
