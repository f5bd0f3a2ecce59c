// Hiding the pointer's cursor over the show, which covers the screen.
//
// Main thread only, after the toolkit has opened its display.
#pragma once

#include <gtk/gtk.h>

namespace websaver {

class CursorHiding {
 public:
  virtual ~CursorHiding() = default;

  // Hides the cursor over `window` (which may mean over the whole screen),
  // or shows it again. Each call changes the state: calls alternate.
  virtual void SetHidden(GtkWindow* window, bool hidden) = 0;
};

}  // namespace websaver
