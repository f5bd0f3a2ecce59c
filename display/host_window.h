// A host's window: a window of another client that the preview (/p) or a
// screensaver host's show (-window-id) is given to draw in. Our window
// becomes its child and covers it.
//
// The host may destroy its window at any moment, between any two of our
// requests, and ours goes with it: every request on or inside it must
// survive that, and a HostWatch reports the window gone.
//
// Every call is made on the main thread, after the toolkit has opened its
// display.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/window_handle.h"

namespace websaver {

struct HostArea {
  int width;
  int height;
};

// Calls its `resized` with the new size whenever the host's window changes
// size, and its `gone` once when it is destroyed, until the watch is
// destroyed. Neither is called while the watch is made: a window that is
// gone already, or goes before the watch has begun, is found by StillThere.
class HostWatch {
 public:
  virtual ~HostWatch() = default;

  // Asks the display server whether the window is still there; from the
  // moment this says so, its end is reported to `gone`.
  virtual bool StillThere() const = 0;
};

// For as long as it lives, errors from requests on windows a host has
// destroyed (which GTK and WebKit make before the news of it arrives) are
// ignored instead of ending the program. The host's going ends the show
// through HostWatch.
class HostErrorTrap {
 public:
  virtual ~HostErrorTrap() = default;
};

class HostWindows {
 public:
  virtual ~HostWindows() = default;

  // The size of `host` when it names a window of this display other than a
  // root window; nullopt for anything else (no such window, a root window).
  virtual std::optional<HostArea> FindHostArea(WindowHandle host) = 0;

  // Makes `window` a child of `host` at (x, y), `width` by `height`, shown.
  // The window manager frames top-level windows only, so the child has no
  // frame. Destroying `host` destroys the child with it.
  virtual void ShowInsideHost(GtkWindow* window, WindowHandle host, int x, int y, int width, int height) = 0;

  // Gives `window`, inside a host's window, the size `width` by `height`.
  virtual void ResizeInsideHost(GtkWindow* window, int width, int height) = 0;

  virtual std::unique_ptr<HostWatch> WatchHost(WindowHandle host, std::function<void(int width, int height)> resized,
                                               std::function<void()> gone) = 0;

  virtual std::unique_ptr<HostErrorTrap> TrapHostErrors() = 0;
};

}  // namespace websaver
