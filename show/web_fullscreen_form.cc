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

TWebFullscreenForm::TWebFullscreenForm() : window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))) {
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, "WebFullscreenForm");
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_keep_above(window_, TRUE);
  gtk_window_set_skip_taskbar_hint(window_, TRUE);

  GdkRectangle area = PrimaryMonitorArea();
  gtk_window_move(window_, area.x, area.y);
  gtk_window_set_default_size(window_, area.width, area.height);
  gtk_widget_set_size_request(GTK_WIDGET(window_), area.width, area.height);

  ApplyWidgetCss(GTK_WIDGET(window_), "window { background-color: black; }");

  gtk_widget_add_events(GTK_WIDGET(window_), GDK_KEY_PRESS_MASK | GDK_BUTTON_PRESS_MASK);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(CloseOnInput), nullptr);
  g_signal_connect(window_, "button-press-event", G_CALLBACK(CloseOnInput), nullptr);
}

TWebFullscreenForm::~TWebFullscreenForm() {
  gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(window_);
}

}  // namespace websaver
