#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <vector>

#include "platform/c_boundary.h"
#include "platform/x11/x11_display.h"

namespace websaver {
namespace {

// Changes in the stacking come in bursts (a window manager maps a frame,
// moves it, stacks it): they are looked at together, this long after the
// first. It also bounds how often the show raises itself against another
// program that does the same.
constexpr guint kCheckDelayMs = 50;

Display* XDisplayOf(GtkWindow* window) { return GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(GTK_WIDGET(window))); }

bool IsStackingChange(const XEvent& event) {
  switch (event.type) {
    case MapNotify:
    case ConfigureNotify:
    case CirculateNotify:
    case ReparentNotify:
      return event.xany.window == DefaultRootWindow(event.xany.display);
    default:
      return false;
  }
}

}  // namespace

void X11StayOnTop::Keep(GtkWindow* window) {
  Release();
  GdkDisplay* gdk_display = gtk_widget_get_display(GTK_WIDGET(window));
  if (!GDK_IS_X11_DISPLAY(gdk_display)) return;
  window_ = window;
  // Told of every change to the stacking of the screen's windows, besides
  // what the toolkit already asks to be told of the root window.
  Display* display = XDisplayOf(window);
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  added_root_events_ = SubstructureNotifyMask & ~attributes.your_event_mask;
  if (added_root_events_ != 0) XSelectInput(display, root, attributes.your_event_mask | added_root_events_);
  gdk_window_add_filter(nullptr, &X11StayOnTop::OnEvent, this);
  ScheduleCheck();
}

void X11StayOnTop::Release() {
  if (!window_) return;
  if (check_ != 0) g_source_remove(check_);
  check_ = 0;
  gdk_window_remove_filter(nullptr, &X11StayOnTop::OnEvent, this);
  if (added_root_events_ != 0) {
    Display* display = XDisplayOf(window_);
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XSelectInput(display, root, attributes.your_event_mask & ~added_root_events_);
    XFlush(display);
  }
  added_root_events_ = 0;
  window_ = nullptr;
}

void X11StayOnTop::ScheduleCheck() {
  if (check_ == 0) check_ = g_timeout_add(kCheckDelayMs, &X11StayOnTop::OnCheck, this);
}

GdkFilterReturn X11StayOnTop::OnEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto* self = static_cast<X11StayOnTop*>(data);
  if (IsStackingChange(*static_cast<XEvent*>(native))) {
    AtCBoundary("keeping the show on top", [self] { self->ScheduleCheck(); });
  }
  return GDK_FILTER_CONTINUE;
}

gboolean X11StayOnTop::OnCheck(gpointer data) {
  auto* self = static_cast<X11StayOnTop*>(data);
  self->check_ = 0;
  AtCBoundary("keeping the show on top", [self] { self->RaiseIfCovered(); });
  return G_SOURCE_REMOVE;
}

// Another program's window shown above the show's puts the show back on
// top, and then our own windows that were above it (a prompt, a box), in
// their order. Windows of ours are the ones the toolkit knows; another
// program's window may go at any moment, which is no error.
void X11StayOnTop::RaiseIfCovered() {
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!shown || !gdk_window_is_viewable(shown)) return;
  GdkDisplay* gdk_display = gdk_window_get_display(shown);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  const Window show = GDK_WINDOW_XID(shown);
  gdk_x11_display_error_trap_push(gdk_display);
  Window root_return = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> ours_above;
  bool covered = false;
  if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) {
    bool above = false;
    for (unsigned int i = 0; i < count; ++i) {
      if (children[i] == show) {
        above = true;
        continue;
      }
      if (!above) continue;
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
          attributes.c_class == InputOnly) {
        continue;
      }
      if (gdk_x11_window_lookup_for_display(gdk_display, children[i])) {
        ours_above.push_back(children[i]);
      } else {
        covered = true;
      }
    }
    if (children) XFree(children);
  }
  if (covered) {
    XRaiseWindow(display, show);
    for (Window ours : ours_above) XRaiseWindow(display, ours);
  }
  gdk_x11_display_error_trap_pop_ignored(gdk_display);
}

}  // namespace websaver
