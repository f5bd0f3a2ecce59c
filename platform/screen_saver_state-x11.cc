#include "platform/screen_saver_state.h"

#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

namespace websaver {
namespace {

Display* XDisplayOf(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  return GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

}  // namespace

ScreenSaverState::~ScreenSaverState() {
  g_signal_handlers_disconnect_by_data(window_, this);
  SetRunning(false);
  while (cursor_counter_ < 0) ShowCursor(true);
}

void ScreenSaverState::SetRunning(bool running) {
  if (running == running_) return;
  running_ = running;
  Display* display = XDisplayOf(window_);
  if (!display) return;
  XScreenSaverSuspend(display, running ? True : False);
  if (running) {
    GrabInput();
  } else {
    gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_))));
  }
  XFlush(display);
}

void ScreenSaverState::GrabInput() {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!window || !gdk_window_is_viewable(window)) {
    g_signal_connect(window_, "map-event", G_CALLBACK(OnMapped), this);
    return;
  }
  // Our own windows (a prompt, a page's pop-up) still get their input.
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_)));
  gdk_seat_grab(seat, window, GDK_SEAT_CAPABILITY_ALL, TRUE, nullptr, nullptr, nullptr, nullptr);
}

gboolean ScreenSaverState::OnMapped(GtkWidget*, GdkEvent*, ScreenSaverState* state) {
  g_signal_handlers_disconnect_by_func(state->window_, reinterpret_cast<gpointer>(&OnMapped), state);
  if (state->running_) state->GrabInput();
  return FALSE;
}

void ScreenSaverState::ShowCursor(bool show) {
  const int before = cursor_counter_;
  cursor_counter_ += show ? 1 : -1;
  Display* display = XDisplayOf(window_);
  if (!display) return;
  if (before >= 0 && cursor_counter_ < 0) {
    XFixesHideCursor(display, DefaultRootWindow(display));
  } else if (before < 0 && cursor_counter_ >= 0) {
    XFixesShowCursor(display, DefaultRootWindow(display));
  }
  XFlush(display);
}

}  // namespace websaver
