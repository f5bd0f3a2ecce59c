#include "platform/wayland/show_surfaces.h"

#include <gtk-layer-shell.h>

#include "platform/widget_style.h"

namespace websaver {
namespace {

// The outputs' numbers, the pages' first.
std::vector<int> OutputsPagesFirst(GdkDisplay* display) {
  std::vector<int> outputs;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    if (gdk_display_get_monitor(display, i) == primary) outputs.insert(outputs.begin(), i);
    else outputs.push_back(i);
  }
  return outputs;
}

void CoverOutput(GtkWindow* window, GdkDisplay* display, int number) {
  if (!gtk_layer_is_supported()) {
    gtk_window_fullscreen_on_monitor(window, gdk_display_get_default_screen(display), number);
    return;
  }
  GdkMonitor* output = gdk_display_get_monitor(display, number);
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

}  // namespace

ShowSurfaces::ShowSurfaces(const char* title) {
  GdkDisplay* display = gdk_display_get_default();
  for (int output : OutputsPagesFirst(display)) {
    windows_.push_back(std::make_unique<ToplevelWindow>());
    GtkWindow* window = windows_.back()->get();
    gtk_window_set_title(window, title);
    gtk_window_set_decorated(window, FALSE);
    ApplyWidgetCss(GTK_WIDGET(window), "window { background-color: black; }");
    CoverOutput(window, display, output);
    if (windows_.size() == 1) {
      GdkRectangle area;
      gdk_monitor_get_geometry(gdk_display_get_monitor(display, output), &area);
      page_area_ = {0, 0, area.width, area.height};
    }
  }
  if (windows_.empty()) {
    // No output yet: one window of the size of a small screen.
    windows_.push_back(std::make_unique<ToplevelWindow>());
    gtk_window_set_title(windows_.back()->get(), title);
    page_area_ = {0, 0, 640, 480};
    return;
  }
  if (gtk_layer_is_supported()) {
    gtk_layer_set_keyboard_mode(PagesWindow(), GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
  }
}

std::vector<GtkWindow*> ShowSurfaces::Windows() const {
  std::vector<GtkWindow*> windows;
  for (const auto& window : windows_) windows.push_back(window->get());
  return windows;
}

void ShowSurfaces::ShowAll() {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) gtk_widget_show_all(GTK_WIDGET((*it)->get()));
}

}  // namespace websaver
