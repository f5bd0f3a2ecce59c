// The display services on X11: the X server's screen saver held off by a
// timeout of 0, the show kept on top by raising it again, input taken by a
// GDK seat grab, the cursor hidden over the whole screen (XFixes), a host's
// window by X11 window id (the window is reparented into it), the EWMH
// active window (_NET_ACTIVE_WINDOW) as the foreground window, and GDK's
// monitors with RandR's primary. The toolkit
// must open X11 displays only (gdk_set_allowed_backends("x11")).
//
// Main thread only. X11Display is the set app/main.cc makes; it outlives
// every window that uses it.
#pragma once

#include <gtk/gtk.h>

#include "display/display_services.h"
#include "platform/gdk_monitors.h"

namespace websaver {

// The server's own screen saver held off by setting its timeout to 0, and
// put back when released, also by a forced exit at the ending's deadline;
// a process killed outright leaves the timeout at 0 (the server has no
// per-client undo for it). XScreenSaverSuspend would hold off DPMS as well.
class X11ScreenSaverHold : public ScreenSaverHold {
 public:
  void SetHeld(bool held) override;

 private:
  // The server's screen-saver settings, as XGetScreenSaver gives them.
  struct BlankingSettings {
    int timeout;
    int interval;
    int prefer_blanking;
    int allow_exposures;
  };

  BlankingSettings saved_blanking_{};
};

class X11InputGrab : public InputGrab {
 public:
  X11InputGrab() = default;
  ~X11InputGrab() override { Release(); }
  X11InputGrab(const X11InputGrab&) = delete;
  X11InputGrab& operator=(const X11InputGrab&) = delete;

  void Grab(GtkWindow* window) override;
  void Release() override;

 private:
  bool TryToGrab();
  static gboolean OnGrabRetry(gpointer grab);

  GtkWindow* window_ = nullptr;
  guint grab_retry_ = 0;
};

// The show's window is an override-redirect window, which no window
// manager stacks: it is raised again whenever another program's window
// comes up above it.
class X11StayOnTop : public StayOnTop {
 public:
  X11StayOnTop() = default;
  ~X11StayOnTop() override { Release(); }
  X11StayOnTop(const X11StayOnTop&) = delete;
  X11StayOnTop& operator=(const X11StayOnTop&) = delete;

  void Keep(GtkWindow* window) override;
  void Release() override;

 private:
  void ScheduleCheck();
  void RaiseIfCovered();
  static GdkFilterReturn OnEvent(GdkXEvent* event, GdkEvent*, gpointer stay_on_top);
  static gboolean OnCheck(gpointer stay_on_top);

  GtkWindow* window_ = nullptr;
  long added_root_events_ = 0;
  guint check_ = 0;
};

class X11CursorHiding : public CursorHiding {
 public:
  void SetHidden(GtkWindow* window, bool hidden) override;
};

class X11HostWindows : public HostWindows {
 public:
  std::optional<HostArea> FindHostArea(WindowHandle host) override;
  void ShowInsideHost(GtkWindow* window, WindowHandle host, int x, int y, int width, int height) override;
  void ResizeInsideHost(GtkWindow* window, int width, int height) override;
  std::unique_ptr<HostWatch> WatchHost(WindowHandle host, std::function<void(int width, int height)> resized,
                                       std::function<void()> gone) override;
  std::unique_ptr<HostErrorTrap> TrapHostErrors() override;
};

// Both calls open their own short display connection, so they work before
// and after the toolkit owns one. Without a window manager there is no
// active window.
class X11ForegroundWindow : public ForegroundWindow {
 public:
  WindowHandle GetForegroundWindow() override;
  void SetForegroundWindow(WindowHandle window) override;
};

class X11Display {
 public:
  DisplayServices Services() { return {screen_saver_, input_, on_top_, cursor_, host_windows_, foreground_window_, monitors_}; }

 private:
  X11ScreenSaverHold screen_saver_;
  X11InputGrab input_;
  X11StayOnTop on_top_;
  X11CursorHiding cursor_;
  X11HostWindows host_windows_;
  X11ForegroundWindow foreground_window_;
  GdkMonitors monitors_;
};

}  // namespace websaver
