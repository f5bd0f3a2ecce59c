// Holding off the display server's own screen saver (its blanking) while a
// show runs, the stand-in for the system's "a screensaver is running"
// switch. Display power management is left to run: a screensaver on the
// original system lets the power settings turn the display off too.
//
// Main thread only, after the toolkit has opened its display.
#pragma once

namespace websaver {

class ScreenSaverHold {
 public:
  virtual ~ScreenSaverHold() = default;

  // Holds the screen saver off, or lets it run again as it did before.
  // Holding twice is holding once. What the hold changed is put back also
  // by a forced exit at the ending's deadline (platform/exit_deadline.h).
  virtual void SetHeld(bool held) = 0;
};

}  // namespace websaver
