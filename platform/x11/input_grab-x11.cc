#include "platform/x11/x11_display.h"

namespace websaver {
namespace {

// How often a grab that another program holds off, or that waits for the
// window to reach the screen, is tried again.
constexpr guint kGrabRetryMs = 100;

}  // namespace

void X11InputGrab::Grab(GtkWindow* window) {
  window_ = window;
  if (TryToGrab() || grab_retry_ != 0) return;
  grab_retry_ = g_timeout_add(kGrabRetryMs, &X11InputGrab::OnGrabRetry, this);
}

void X11InputGrab::Release() {
  if (grab_retry_ != 0) g_source_remove(grab_retry_);
  grab_retry_ = 0;
  if (!window_) return;
  gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_))));
  window_ = nullptr;
}

bool X11InputGrab::TryToGrab() {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!window || !gdk_window_is_viewable(window)) return false;
  // Our own windows (a prompt, a page's pop-up) still get their input.
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_)));
  return gdk_seat_grab(seat, window, GDK_SEAT_CAPABILITY_ALL, TRUE, nullptr, nullptr, nullptr, nullptr) ==
         GDK_GRAB_SUCCESS;
}

gboolean X11InputGrab::OnGrabRetry(gpointer data) {
  auto* grab = static_cast<X11InputGrab*>(data);
  if (!grab->TryToGrab()) return G_SOURCE_CONTINUE;
  grab->grab_retry_ = 0;
  return G_SOURCE_REMOVE;
}

}  // namespace websaver
