// The host's preview area, standing in for the window handle given after
// /p: an X window of any client, into which the preview window is
// reparented so that it becomes the area's child and covers it.
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "core/window_handle.h"

namespace websaver {

struct PreviewArea {
  int width;
  int height;
};

// The size of `host` when it names a window of this display other than a
// root window; nullopt for anything else (no such window, a root window).
std::optional<PreviewArea> FindPreviewArea(WindowHandle host);

// Makes `window` a child of `host` at (x, y), `width` by `height`, shown.
// The window manager frames top-level windows only, so the child has no
// frame. Destroying `host` destroys the child with it.
void ShowInsideHost(GtkWindow* window, WindowHandle host, int x, int y, int width, int height);

}  // namespace websaver
