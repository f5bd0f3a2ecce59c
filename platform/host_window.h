// A host's window: an X window of another client that the preview (/p) or
// a screensaver host's show (-window-id) is given to draw in. Our window is
// reparented into it, so that it becomes its child and covers it.
//
// The host may destroy its window at any moment, between any two of our
// requests, and ours goes with it: every request on or inside it is made
// under an error trap, and HostWatch reports the window gone. Main thread
// only.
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

// The size of `host` when it names a window of this display other than a
// root window; nullopt for anything else (no such window, a root window).
std::optional<HostArea> FindHostArea(WindowHandle host);

// Makes `window` a child of `host` at (x, y), `width` by `height`, shown.
// The window manager frames top-level windows only, so the child has no
// frame. Destroying `host` destroys the child with it.
void ShowInsideHost(GtkWindow* window, WindowHandle host, int x, int y, int width, int height);

// Gives `window`, inside a host's window, the size `width` by `height`.
void ResizeInsideHost(GtkWindow* window, int width, int height);

// Calls `resized` with the new size whenever `host` changes size, and
// `gone` once when it is destroyed, until the watch is destroyed. Neither is
// called from the constructor: a window that is gone already, or goes
// before the watch has begun, is found by StillThere.
class HostWatch {
 public:
  HostWatch(WindowHandle host, std::function<void(int width, int height)> resized, std::function<void()> gone);
  ~HostWatch();
  HostWatch(const HostWatch&) = delete;
  HostWatch& operator=(const HostWatch&) = delete;

  // Asks the server whether the window is still there; from the moment
  // this says so, its end is reported to `gone`.
  bool StillThere() const;

 private:
  static GdkFilterReturn Filter(GdkXEvent* x_event, GdkEvent* event, gpointer watch);

  WindowHandle host_id_;
  GdkWindow* host_;
  std::function<void(int, int)> resized_;
  std::function<void()> gone_;
  bool reported_gone_ = false;
  int width_ = 0;
  int height_ = 0;
};

// For as long as it lives, X errors that no narrower trap catches are
// caught here instead of ending the program: in a host's window, requests
// GTK and WebKit make on our windows fail once the host has destroyed them,
// before the news of it arrives. The errors are counted, not reported; the
// host's going ends the show through HostWatch.
class HostErrorTrap {
 public:
  HostErrorTrap();
  ~HostErrorTrap();
  HostErrorTrap(const HostErrorTrap&) = delete;
  HostErrorTrap& operator=(const HostErrorTrap&) = delete;

 private:
  GdkDisplay* display_;
};

}  // namespace websaver
