// A host's window: an X window of another client that the preview (/p) or
// a screensaver host's show (-window-id) is given to draw in. Our window is
// reparented into it, so that it becomes its child and covers it.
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

// Calls `resized` with the new size whenever `host` changes size, until the
// watch is destroyed.
class HostSizeWatch {
 public:
  HostSizeWatch(WindowHandle host, std::function<void(int width, int height)> resized);
  ~HostSizeWatch();
  HostSizeWatch(const HostSizeWatch&) = delete;
  HostSizeWatch& operator=(const HostSizeWatch&) = delete;

 private:
  static GdkFilterReturn Filter(GdkXEvent* x_event, GdkEvent* event, gpointer watch);

  GdkWindow* host_;
  std::function<void(int, int)> resized_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace websaver
