// The show's window kept above every other window while the show runs, so
// a window another program opens later does not come up over it. Our own
// windows above it (a password prompt, a message box) stay above it.
//
// Main thread only, after the toolkit has opened its display.
#pragma once

#include <gtk/gtk.h>

namespace websaver {

class StayOnTop {
 public:
  virtual ~StayOnTop() = default;

  // Keeps `window` on top from now on; it need not be on screen yet.
  virtual void Keep(GtkWindow* window) = 0;

  // Stops keeping the window on top.
  virtual void Release() = 0;
};

}  // namespace websaver
