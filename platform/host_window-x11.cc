/*
 * Puts a GTK window inside another client's X window and follows that window's size and end.
 * FindHostArea checks a handle before it is used, ShowInsideHost reparents a realized window into
 * the host and places it, and ResizeInsideHost follows later size changes. HostWatch wraps the
 * host in a foreign GdkWindow and filters its X events to report size changes and destruction.
 * Every X request that touches the host runs under a GDK error trap, because the host can vanish
 * between any two requests; HostErrorTrap keeps one trap pushed for as long as it lives.
 */
#include "platform/host_window.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace websaver {

std::optional<HostArea> FindHostArea(WindowHandle host) {
  GdkDisplay* display = gdk_display_get_default();
  // A zero handle, or a display GDK does not drive through X11, gives nullopt before any Xlib call
  // is made.
  if (host == 0 || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  Display* x_display = GDK_DISPLAY_XDISPLAY(display);
  // Each screen's root window is compared, so a root handle is refused without a round trip to the
  // server.
  for (int screen = 0; screen < ScreenCount(x_display); ++screen) {
    if (RootWindow(x_display, screen) == host) return std::nullopt;
  }
  XWindowAttributes attributes{};
  // The trap turns the error for a handle that names no window into a nonzero pop instead of
  // ending the program; the pop and the Status must both be good.
  gdk_x11_display_error_trap_push(display);
  const Status found = XGetWindowAttributes(x_display, host, &attributes);
  if (gdk_x11_display_error_trap_pop(display) != 0 || !found) return std::nullopt;
  return HostArea{attributes.width, attributes.height};
}

void ShowInsideHost(GtkWindow* window, WindowHandle host, int x, int y, int width, int height) {
  GtkWidget* widget = GTK_WIDGET(window);
  gtk_widget_set_size_request(widget, width, height);
  gtk_window_set_default_size(window, width, height);
  // Realizing creates the X window so it has an XID to reparent; it is reparented before it is
  // shown, so it is never mapped as a top-level window.
  gtk_widget_realize(widget);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  GdkDisplay* display = gdk_window_get_display(gdk_window);
  Display* x_display = GDK_DISPLAY_XDISPLAY(display);
  gdk_x11_display_error_trap_push(display);
  XReparentWindow(x_display, GDK_WINDOW_XID(gdk_window), host, x, y);
  XMoveResizeWindow(x_display, GDK_WINDOW_XID(gdk_window), x, y, width, height);
  // Errors are dropped: a host that is already gone took the child with it, and HostWatch reports
  // that.
  gdk_x11_display_error_trap_pop_ignored(display);
  gtk_widget_show_all(widget);
  // GTK placed it as a top-level window would be; inside the host it goes
  // where it was asked to.
  gdk_x11_display_error_trap_push(display);
  XMoveResizeWindow(x_display, GDK_WINDOW_XID(gdk_window), x, y, width, height);
  gdk_x11_display_error_trap_pop_ignored(display);
}

void ResizeInsideHost(GtkWindow* window, int width, int height) {
  GtkWidget* widget = GTK_WIDGET(window);
  gtk_widget_set_size_request(widget, width, height);
  gtk_window_resize(window, width, height);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  // A window that was never realized has no X window yet; the size requests above are used once it
  // is realized.
  if (!gdk_window) return;
  GdkDisplay* display = gdk_window_get_display(gdk_window);
  gdk_x11_display_error_trap_push(display);
  XResizeWindow(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(gdk_window), width, height);
  gdk_x11_display_error_trap_pop_ignored(display);
}

HostWatch::HostWatch(WindowHandle host, std::function<void(int, int)> resized, std::function<void()> gone)
    : host_id_(host),
      host_(gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), host)),
      resized_(std::move(resized)),
      gone_(std::move(gone)) {
  // A host that no longer exists gives no GdkWindow; the watch then stays idle and StillThere
  // answers false.
  if (!host_) return;
  // Asks the X server for the host's structure events (size, destruction);
  // they come to this client in addition to the host's own.
  GdkDisplay* display = gdk_window_get_display(host_);
  gdk_x11_display_error_trap_push(display);
  gdk_window_set_events(host_, static_cast<GdkEventMask>(gdk_window_get_events(host_) | GDK_STRUCTURE_MASK));
  gdk_x11_display_error_trap_pop_ignored(display);
  // The filter is registered with this watch as its data; the destructor removes the same pair
  // before dropping the reference.
  gdk_window_add_filter(host_, &HostWatch::Filter, this);
}

HostWatch::~HostWatch() {
  if (!host_) return;
  gdk_window_remove_filter(host_, &HostWatch::Filter, this);
  g_object_unref(host_);
}

bool HostWatch::StillThere() const {
  if (!host_ || reported_gone_) return false;
  GdkDisplay* display = gdk_window_get_display(host_);
  XWindowAttributes attributes{};
  gdk_x11_display_error_trap_push(display);
  const Status found = XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(display), host_id_, &attributes);
  return gdk_x11_display_error_trap_pop(display) == 0 && found;
}

GdkFilterReturn HostWatch::Filter(GdkXEvent* x_event, GdkEvent*, gpointer data) {
  auto* self = static_cast<HostWatch*>(data);
  const auto* event = static_cast<const XEvent*>(x_event);
  try {
    // Only sizes that differ from the last one passed on are reported: width_ and height_ start at
    // 0, and a move that repeats 800 by 600 calls resized_ only once.
    if (event->type == ConfigureNotify && event->xconfigure.window == self->host_id_ &&
        (event->xconfigure.width != self->width_ || event->xconfigure.height != self->height_)) {
      self->width_ = event->xconfigure.width;
      self->height_ = event->xconfigure.height;
      self->resized_(self->width_, self->height_);
    } else if (event->type == DestroyNotify && event->xdestroywindow.window == self->host_id_ &&
               !self->reported_gone_) {
      self->reported_gone_ = true;
      self->gone_();
    }
  } catch (...) {
    // Nothing may cross back into GDK; the show carries on.
  }
  // Returning CONTINUE leaves the event to GDK's normal handling.
  return GDK_FILTER_CONTINUE;
}

HostErrorTrap::HostErrorTrap() : display_(gdk_display_get_default()) { gdk_x11_display_error_trap_push(display_); }

HostErrorTrap::~HostErrorTrap() { gdk_x11_display_error_trap_pop_ignored(display_); }

}  // namespace websaver
