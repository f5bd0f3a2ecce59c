// The show's hold on keyboard and pointer, so no other program takes the
// input while it runs and nothing starts another saver on top. Our own
// windows (a password prompt, a page's pop-up) still get their input.
//
// Main thread only, after the toolkit has opened its display.
#pragma once

#include <gtk/gtk.h>

namespace websaver {

class InputGrab {
 public:
  virtual ~InputGrab() = default;

  // Takes the input for `window`. A grab is possible only for a window on
  // screen, and not while another program holds the input: until then it
  // is tried again on the main loop, never pretended.
  virtual void Grab(GtkWindow* window) = 0;

  // Lets the input go, and stops trying to take it.
  virtual void Release() = 0;
};

}  // namespace websaver
