// The display services on a Wayland session. Wayland gives a client no
// power over other clients' windows, and needs none here:
// - the screen saver is not held off: on Wayland the show is started by the
//   compositor's idle daemon (swayidle, hypridle), whose timeout has fired
//   already and whose later ones (turning the outputs off) still run, as
//   display power management does on X11;
// - the show is kept on top by its layer: the overlay layer is above every
//   ordinary window;
// - the input is not grabbed: the show's surfaces take the keyboard
//   exclusively when they are made (platform/wayland/show_surfaces.h), the
//   only hold on the input a Wayland client has;
// - the cursor is hidden over the program's own windows, which cover every
//   output during the show (platform/wayland/hidden_pointer.h);
// - there is no foreground window to know or give back, and no other
//   program's window to draw in (a host's window is an X11 window).
// The toolkit must open Wayland displays only
// (gdk_set_allowed_backends("wayland")).
//
// Main thread only. WaylandDisplay is the set app/main.cc makes; it
// outlives every window that uses it.
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "display/display_services.h"
#include "platform/gdk_monitors.h"
#include "platform/wayland/hidden_pointer.h"

namespace websaver {

class WaylandScreenSaverHold : public ScreenSaverHold {
 public:
  void SetHeld(bool) override {}
};

class WaylandInputGrab : public InputGrab {
 public:
  void Grab(GtkWindow*) override {}
  void Release() override {}
};

// Hidden over every window of the program shown when the cursor is hidden;
// windows shown later (a password prompt) keep their cursor.
// Nothing but another overlay surface comes above the show's.
class WaylandStayOnTop : public StayOnTop {
 public:
  void Keep(GtkWindow*) override {}
  void Release() override {}
};

class WaylandCursorHiding : public CursorHiding {
 public:
  void SetHidden(GtkWindow* window, bool hidden) override;

 private:
  std::optional<HiddenPointer> hidden_;
};

// No window of another program can be found, so none is ever drawn in.
class WaylandHostWindows : public HostWindows {
 public:
  std::optional<HostArea> FindHostArea(WindowHandle) override { return std::nullopt; }
  void ShowInsideHost(GtkWindow*, WindowHandle, int, int, int, int) override {}
  void ResizeInsideHost(GtkWindow*, int, int) override {}
  std::unique_ptr<HostWatch> WatchHost(WindowHandle host, std::function<void(int width, int height)> resized,
                                       std::function<void()> gone) override;
  std::unique_ptr<HostErrorTrap> TrapHostErrors() override { return std::make_unique<HostErrorTrap>(); }
};

class WaylandForegroundWindow : public ForegroundWindow {
 public:
  WindowHandle GetForegroundWindow() override { return 0; }
  void SetForegroundWindow(WindowHandle) override {}
};

class WaylandDisplay {
 public:
  DisplayServices Services() {
    return {screen_saver_, input_, on_top_, cursor_, host_windows_, foreground_window_, monitors_};
  }

 private:
  WaylandScreenSaverHold screen_saver_;
  WaylandInputGrab input_;
  WaylandStayOnTop on_top_;
  WaylandCursorHiding cursor_;
  WaylandHostWindows host_windows_;
  WaylandForegroundWindow foreground_window_;
  GdkMonitors monitors_;
};

}  // namespace websaver
