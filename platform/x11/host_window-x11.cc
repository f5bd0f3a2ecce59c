/*
 * Puts the show inside a host's X11 window and follows that host. FindHostArea accepts only a live
 * window that is not a screen's root, and gives its size. ShowInsideHost realizes the GTK window,
 * reparents it under the host and places it; ResizeInsideHost follows a new size. WatchHost
 * returns a watch whose GDK filter reports size changes and the host's destruction, and
 * TrapHostErrors swallows X errors while its object lives. Calls on the host sit inside GDK error
 * traps, since it can be destroyed at any moment.
 */
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include "platform/x11/x11_display.h"

namespace websaver {
namespace {

// The host's structure events (size, destruction), which the X server sends
// this client as well as the host.
class X11HostWatch : public HostWatch {
 public:
  X11HostWatch(WindowHandle host, std::function<void(int width, int height)> resized, std::function<void()> gone);
  ~X11HostWatch() override;
  X11HostWatch(const X11HostWatch&) = delete;
  X11HostWatch& operator=(const X11HostWatch&) = delete;

  bool StillThere() const override;

 private:
  static GdkFilterReturn Filter(GdkXEvent* x_event, GdkEvent* event, gpointer watch);

  WindowHandle host_id_;
  // Null when GDK could not wrap the id (the window was already gone); the watch then reports
  // nothing, and StillThere is false.
  GdkWindow* host_;
  std::function<void(int, int)> resized_;
  std::function<void()> gone_;
  // Makes gone_ run at most once; after it has run, StillThere answers false without asking the
  // server.
  bool reported_gone_ = false;
  // Starting at 0×0 lets the first ConfigureNotify with any real size report. For example, 800×600
  // twice gives one call to resized_, and 800×601 gives a second.
  int width_ = 0;
  int height_ = 0;
};

// X errors that no narrower trap catches are counted here, not reported.
class X11HostErrorTrap : public HostErrorTrap {
 public:
  X11HostErrorTrap();
  ~X11HostErrorTrap() override;
  X11HostErrorTrap(const X11HostErrorTrap&) = delete;
  X11HostErrorTrap& operator=(const X11HostErrorTrap&) = delete;

 private:
  GdkDisplay* display_;
};

X11HostWatch::X11HostWatch(WindowHandle host, std::function<void(int, int)> resized, std::function<void()> gone)
    : host_id_(host),
      host_(gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), host)),
      resized_(std::move(resized)),
      gone_(std::move(gone)) {
  if (!host_) return;
  // Asks the X server for the host's structure events (size, destruction);
  // they come to this client in addition to the host's own.
  GdkDisplay* display = gdk_window_get_display(host_);
  // The host may be destroyed between wrapping and selecting events, and the BadWindow that would
  // follow is dropped.
  gdk_x11_display_error_trap_push(display);
  // Or'ed in so that events already selected on the wrapper are kept.
  gdk_window_set_events(host_, static_cast<GdkEventMask>(gdk_window_get_events(host_) | GDK_STRUCTURE_MASK));
  gdk_x11_display_error_trap_pop_ignored(display);
  // `this` is the filter's data, so the watch must not move; the destructor removes the filter
  // before the watch goes.
  gdk_window_add_filter(host_, &X11HostWatch::Filter, this);
}

X11HostWatch::~X11HostWatch() {
  if (!host_) return;
  // Removed before the unref, so no event reaches a destroyed watch through a wrapper that may
  // still live.
  gdk_window_remove_filter(host_, &X11HostWatch::Filter, this);
  g_object_unref(host_);
}

bool X11HostWatch::StillThere() const {
  if (!host_ || reported_gone_) return false;
  GdkDisplay* display = gdk_window_get_display(host_);
  XWindowAttributes attributes{};
  gdk_x11_display_error_trap_push(display);
  const Status found = XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(display), host_id_, &attributes);
  // A destroyed host makes XGetWindowAttributes raise BadWindow. The trap catches it, and a
  // nonzero code means the host is gone even if the status looked good.
  return gdk_x11_display_error_trap_pop(display) == 0 && found;
}

GdkFilterReturn X11HostWatch::Filter(GdkXEvent* x_event, GdkEvent*, gpointer data) {
  auto* self = static_cast<X11HostWatch*>(data);
  const auto* event = static_cast<const XEvent*>(x_event);
  try {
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
  // GDK goes on to handle the event as usual.
  return GDK_FILTER_CONTINUE;
}

// The display is kept so that the pop in the destructor matches this push.
X11HostErrorTrap::X11HostErrorTrap() : display_(gdk_display_get_default()) {
  gdk_x11_display_error_trap_push(display_);
}

// Errors raised while the trap lived are discarded, not reported.
X11HostErrorTrap::~X11HostErrorTrap() { gdk_x11_display_error_trap_pop_ignored(display_); }

}  // namespace

std::optional<HostArea> X11HostWindows::FindHostArea(WindowHandle host) {
  GdkDisplay* display = gdk_display_get_default();
  if (host == 0 || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  Display* x_display = GDK_DISPLAY_XDISPLAY(display);
  // A screen's root window is never a host, whichever screen it belongs to.
  for (int screen = 0; screen < ScreenCount(x_display); ++screen) {
    if (RootWindow(x_display, screen) == host) return std::nullopt;
  }
  XWindowAttributes attributes{};
  gdk_x11_display_error_trap_push(display);
  const Status found = XGetWindowAttributes(x_display, host, &attributes);
  // Either a trapped error or a zero status means no such window.
  if (gdk_x11_display_error_trap_pop(display) != 0 || !found) return std::nullopt;
  return HostArea{attributes.width, attributes.height};
}

void X11HostWindows::ShowInsideHost(GtkWindow* window, WindowHandle host, int x, int y, int width, int height) {
  GtkWidget* widget = GTK_WIDGET(window);
  gtk_widget_set_size_request(widget, width, height);
  gtk_window_set_default_size(window, width, height);
  // The size is set before realizing, so the X window is created at that size before it is
  // reparented.
  gtk_widget_realize(widget);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  GdkDisplay* display = gdk_window_get_display(gdk_window);
  Display* x_display = GDK_DISPLAY_XDISPLAY(display);
  gdk_x11_display_error_trap_push(display);
  XReparentWindow(x_display, GDK_WINDOW_XID(gdk_window), host, x, y);
  // Reparenting keeps the window's size, so position and size are set again inside the host.
  XMoveResizeWindow(x_display, GDK_WINDOW_XID(gdk_window), x, y, width, height);
  gdk_x11_display_error_trap_pop_ignored(display);
  gtk_widget_show_all(widget);
  // GTK placed it as a top-level window would be; inside the host it goes
  // where it was asked to.
  gdk_x11_display_error_trap_push(display);
  XMoveResizeWindow(x_display, GDK_WINDOW_XID(gdk_window), x, y, width, height);
  gdk_x11_display_error_trap_pop_ignored(display);
}

void X11HostWindows::ResizeInsideHost(GtkWindow* window, int width, int height) {
  GtkWidget* widget = GTK_WIDGET(window);
  gtk_widget_set_size_request(widget, width, height);
  gtk_window_resize(window, width, height);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  // An unrealized window has no X window yet; only GTK's size is set, and it is used when the
  // window is realized.
  if (!gdk_window) return;
  GdkDisplay* display = gdk_window_get_display(gdk_window);
  gdk_x11_display_error_trap_push(display);
  XResizeWindow(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(gdk_window), width, height);
  gdk_x11_display_error_trap_pop_ignored(display);
}

std::unique_ptr<HostWatch> X11HostWindows::WatchHost(WindowHandle host, std::function<void(int, int)> resized,
                                                     std::function<void()> gone) {
  return std::make_unique<X11HostWatch>(host, std::move(resized), std::move(gone));
}

std::unique_ptr<HostErrorTrap> X11HostWindows::TrapHostErrors() { return std::make_unique<X11HostErrorTrap>(); }

}  // namespace websaver
