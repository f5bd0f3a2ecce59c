/*
 * Finds the host's preview area and places a GTK window inside it on X11. FindPreviewArea checks a
 * handle and reads its size, and ShowInsideHost reparents a window into that handle and positions
 * it. Both run their X calls inside GDK's X error trap, so errors caused by a handle that names no
 * live window are caught there.
 */
#include "platform/preview_host.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace websaver {

std::optional<PreviewArea> FindPreviewArea(WindowHandle host) {
  GdkDisplay* display = gdk_display_get_default();
  // A zero handle, or a display other than X11, has no preview area.
  if (host == 0 || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  Display* x_display = GDK_DISPLAY_XDISPLAY(display);
  for (int screen = 0; screen < ScreenCount(x_display); ++screen) {
    // The handle is compared with the root window of every screen, not only the default one.
    if (RootWindow(x_display, screen) == host) return std::nullopt;
  }
  XWindowAttributes attributes{};
  gdk_x11_display_error_trap_push(display);
  const Status found = XGetWindowAttributes(x_display, host, &attributes);
  // Either a trapped X error or a zero Status means the window could not be read.
  if (gdk_x11_display_error_trap_pop(display) != 0 || !found) return std::nullopt;
  return PreviewArea{attributes.width, attributes.height};
}

void ShowInsideHost(GtkWindow* window, WindowHandle host, int x, int y, int width, int height) {
  GtkWidget* widget = GTK_WIDGET(window);
  gtk_widget_set_size_request(widget, width, height);
  gtk_window_set_default_size(window, width, height);
  // Realizing first gives the widget its X window, whose XID the reparent below needs.
  gtk_widget_realize(widget);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  GdkDisplay* display = gdk_window_get_display(gdk_window);
  Display* x_display = GDK_DISPLAY_XDISPLAY(display);
  gdk_x11_display_error_trap_push(display);
  // The window is reparented while realized but not yet shown, so it is first mapped as the host's
  // child.
  XReparentWindow(x_display, GDK_WINDOW_XID(gdk_window), host, x, y);
  XMoveResizeWindow(x_display, GDK_WINDOW_XID(gdk_window), x, y, width, height);
  gdk_x11_display_error_trap_pop_ignored(display);
  gtk_widget_show_all(widget);
  // GTK placed it as a top-level window would be; inside the host it goes
  // where it was asked to.
  gdk_x11_display_error_trap_push(display);
  XMoveResizeWindow(x_display, GDK_WINDOW_XID(gdk_window), x, y, width, height);
  gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace websaver
