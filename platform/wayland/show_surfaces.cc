#include "platform/wayland/show_surfaces.h"

#include <gdk/gdkwayland.h>
#include <gtk-layer-shell.h>

#include <utility>

#include "platform/widget_style.h"

namespace websaver {
namespace {

// GDK's number for `monitor`, which a full-screen request names it by.
int MonitorNumber(GdkDisplay* display, GdkMonitor* monitor) {
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    if (gdk_display_get_monitor(display, i) == monitor) return i;
  }
  return 0;
}

// Whether the compositor offers layer-shell, asked of GDK's registry:
// gtk_layer_is_supported() would say the same with a warning on stderr
// each time it is missing, which is the usual case on GNOME and no fault.
bool LayerShellOffered(GdkDisplay* display) {
  return gdk_wayland_display_query_registry(display, "zwlr_layer_shell_v1");
}

void CoverOutput(GtkWindow* window, GdkMonitor* output) {
  GdkDisplay* display = gdk_monitor_get_display(output);
  if (!LayerShellOffered(display)) {
    gtk_window_fullscreen_on_monitor(window, gdk_display_get_default_screen(display), MonitorNumber(display, output));
    return;
  }
  gtk_layer_init_for_window(window);
  gtk_layer_set_namespace(window, "websaver");
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_OVERLAY);
  gtk_layer_set_monitor(window, output);
  for (GtkLayerShellEdge edge : {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT, GTK_LAYER_SHELL_EDGE_TOP,
                                 GTK_LAYER_SHELL_EDGE_BOTTOM}) {
    gtk_layer_set_anchor(window, edge, TRUE);
  }
  // Panels' exclusive zones do not push the show aside.
  gtk_layer_set_exclusive_zone(window, -1);
}

GtkWindow* MakeBlackWindow(const char* title) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, title);
  gtk_window_set_decorated(window, FALSE);
  ApplyWidgetCss(GTK_WIDGET(window), "window { background-color: black; }");
  return window;
}

}  // namespace

ShowSurfaces::ShowSurfaces(const char* title, Monitors& monitors) {
  GdkDisplay* display = gdk_display_get_default();
  MonitorList list = monitors.List();
  if (list.areas.empty()) {
    // No output yet: one window, of a small screen's size, where the
    // compositor puts it.
    windows_.push_back(std::make_unique<ToplevelWindow>(MakeBlackWindow(title)));
    page_area_ = {0, 0, 640, 480};
    return;
  }
  std::swap(list.areas.front(), list.areas[list.primary]);
  for (const Rect& area : list.areas) {
    windows_.push_back(std::make_unique<ToplevelWindow>(MakeBlackWindow(title)));
    const int middle_x = area.left + RectWidth(area) / 2;
    const int middle_y = area.top + RectHeight(area) / 2;
    CoverOutput(windows_.back()->get(), gdk_display_get_monitor_at_point(display, middle_x, middle_y));
  }
  page_area_ = {0, 0, RectWidth(list.areas.front()), RectHeight(list.areas.front())};
  if (LayerShellOffered(display)) {
    gtk_layer_set_keyboard_mode(PagesWindow(), GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
  }
  g_signal_connect(PagesWindow(), "hide", G_CALLBACK(OnPagesHidden), this);
}

// The windows go one by one; the others must not see the pages' go.
ShowSurfaces::~ShowSurfaces() { g_signal_handlers_disconnect_by_data(PagesWindow(), this); }

void ShowSurfaces::OnPagesHidden(GtkWidget*, ShowSurfaces* surfaces) {
  for (std::size_t i = 1; i < surfaces->windows_.size(); ++i) gtk_widget_hide(GTK_WIDGET(surfaces->windows_[i]->get()));
}

void ShowSurfaces::ShowAll() {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) gtk_widget_show_all(GTK_WIDGET((*it)->get()));
}

}  // namespace websaver
