/*
 * Reads and requests the EWMH active window through a short X connection of its own per call.
 * DisplayHandle closes that connection on every return path, and 0 stands for "no window" both
 * ways.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

#include "platform/x11/x11_display.h"

namespace websaver {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

}  // namespace

WindowHandle X11ForegroundWindow::GetForegroundWindow() {
  DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) return 0;
  // With only_if_exists True the atom is None when no client has interned it, as with no EWMH
  // window manager.
  Atom active = XInternAtom(display.get(), "_NET_ACTIVE_WINDOW", True);
  if (active == None) return 0;

  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // Reads one 32-bit item, from offset 0, of the root window's property without deleting it.
  int status = XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), active, 0, 1, False, XA_WINDOW,
                                  &type, &format, &count, &remaining, &data);
  WindowHandle window = 0;
  // Any other type, format or count leaves 0.
  if (status == Success && type == XA_WINDOW && format == 32 && count == 1 && data) {
    // Format-32 properties come back as an array of long, whatever its size.
    window = static_cast<WindowHandle>(*reinterpret_cast<unsigned long*>(data));
  }
  // Freed whether or not the checks passed.
  if (data) XFree(data);
  return window;
}

void X11ForegroundWindow::SetForegroundWindow(WindowHandle window) {
  if (window == 0) return;
  DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  // `window` is the window to activate. The message goes to the root window with the substructure
  // masks, which a window manager selects.
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display.get(), "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // source indication: a pager
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display.get(), DefaultRootWindow(display.get()), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(display.get());
}

}  // namespace websaver
