/*
 * Hides or shows the pointer over the whole screen through XFixes on the default root window. It
 * acts only when the window's display is X11; on any other display it does nothing.
 */
#include <X11/extensions/Xfixes.h>
#include <gdk/gdkx.h>

#include "platform/x11/x11_display.h"

namespace websaver {

void X11CursorHiding::SetHidden(GtkWindow* window, bool hidden) {
  GdkDisplay* gdk_display = gtk_widget_get_display(GTK_WIDGET(window));
  if (!GDK_IS_X11_DISPLAY(gdk_display)) return;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  // Over the whole screen, which the show covers.
  if (hidden) {
    XFixesHideCursor(display, DefaultRootWindow(display));
  } else {
    XFixesShowCursor(display, DefaultRootWindow(display));
  }
  // Sends the request now rather than with the next batch.
  XFlush(display);
}

}  // namespace websaver
