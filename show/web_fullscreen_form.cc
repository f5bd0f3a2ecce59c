#include "show/web_fullscreen_form.h"

#include "platform/widget_style.h"

namespace websaver {
namespace {

GdkRectangle PrimaryMonitorArea() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Without RandR's notion of a primary monitor, the first one is it.
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 640, 480};
  if (monitor) gdk_monitor_get_geometry(monitor, &area);
  return area;
}

gboolean CloseOnInput(GtkWidget* widget, GdkEvent*, gpointer) {
  gtk_window_close(GTK_WINDOW(widget));
  return TRUE;
}

}  // namespace

TWebFullscreenForm::TWebFullscreenForm() {
  GtkWindow* window = window_.get();
  gtk_window_set_title(window, "WebFullscreenForm");
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);

  GdkRectangle area = PrimaryMonitorArea();
  gtk_window_move(window, area.x, area.y);
  gtk_window_set_default_size(window, area.width, area.height);
  gtk_widget_set_size_request(GTK_WIDGET(window), area.width, area.height);

  ApplyWidgetCss(GTK_WIDGET(window), "window { background-color: black; }");

  gtk_widget_add_events(GTK_WIDGET(window), GDK_KEY_PRESS_MASK | GDK_BUTTON_PRESS_MASK);
  g_signal_connect(window, "key-press-event", G_CALLBACK(CloseOnInput), nullptr);
  g_signal_connect(window, "button-press-event", G_CALLBACK(CloseOnInput), nullptr);
}

}  // namespace websaver
