#include "platform/screen_saver_state.h"

#include <X11/extensions/Xfixes.h>
#include <gdk/gdkx.h>

#include <string>

#include "platform/exit_deadline.h"

namespace websaver {
namespace {

// How often a grab that another program holds off, or that waits for the
// window to reach the screen, is tried again.
constexpr guint kGrabRetryMs = 100;

Display* XDisplayOf(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  return GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

// Puts the server's settings back from a connection of its own, for a
// thread other than the main one.
void RestoreBlankingApart(const std::string& display_name, int timeout, int interval, int prefer_blanking,
                          int allow_exposures) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return;
  XSetScreenSaver(display, timeout, interval, prefer_blanking, allow_exposures);
  XCloseDisplay(display);
}

}  // namespace

ScreenSaverState::~ScreenSaverState() {
  if (grab_retry_ != 0) g_source_remove(grab_retry_);
  SetRunning(false);
  while (cursor_counter_ < 0) ShowCursor(true);
}

void ScreenSaverState::SetRunning(bool running) {
  if (running == running_) return;
  running_ = running;
  Display* display = XDisplayOf(window_);
  if (!display) return;
  // XScreenSaverSuspend would hold off DPMS as well.
  if (running) {
    BlankingSettings& saved = saved_blanking_;
    XGetScreenSaver(display, &saved.timeout, &saved.interval, &saved.prefer_blanking, &saved.allow_exposures);
    XSetScreenSaver(display, 0, saved.interval, saved.prefer_blanking, saved.allow_exposures);
    ExitDeadline::Process().SetLastStep([name = std::string(DisplayString(display)), saved] {
      RestoreBlankingApart(name, saved.timeout, saved.interval, saved.prefer_blanking, saved.allow_exposures);
    });
    GrabInput();
  } else {
    const BlankingSettings& saved = saved_blanking_;
    XSetScreenSaver(display, saved.timeout, saved.interval, saved.prefer_blanking, saved.allow_exposures);
    ExitDeadline::Process().SetLastStep({});
    gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_))));
  }
  XFlush(display);
}

bool ScreenSaverState::TryToGrabInput() {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!window || !gdk_window_is_viewable(window)) return false;
  // Our own windows (a prompt, a page's pop-up) still get their input.
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_)));
  return gdk_seat_grab(seat, window, GDK_SEAT_CAPABILITY_ALL, TRUE, nullptr, nullptr, nullptr, nullptr) ==
         GDK_GRAB_SUCCESS;
}

void ScreenSaverState::GrabInput() {
  if (TryToGrabInput() || grab_retry_ != 0) return;
  grab_retry_ = g_timeout_add(kGrabRetryMs, &ScreenSaverState::OnGrabRetry, this);
}

gboolean ScreenSaverState::OnGrabRetry(gpointer data) {
  auto* state = static_cast<ScreenSaverState*>(data);
  if (state->running_ && !state->TryToGrabInput()) return G_SOURCE_CONTINUE;
  state->grab_retry_ = 0;
  return G_SOURCE_REMOVE;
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
