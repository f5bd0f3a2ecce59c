#include "platform/wayland/show_surfaces.h"

#include <gdk/gdkwayland.h>
#include <gtk-layer-shell.h>

#include <algorithm>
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

GdkMonitor* MonitorAt(const Rect& area) {
  return gdk_display_get_monitor_at_point(gdk_display_get_default(), area.left + RectWidth(area) / 2,
                                          area.top + RectHeight(area) / 2);
}

void FullScreenOn(GtkWindow* window, GdkMonitor* output) {
  GdkDisplay* display = gdk_monitor_get_display(output);
  gtk_window_fullscreen_on_monitor(window, gdk_display_get_default_screen(display), MonitorNumber(display, output));
}

void CoverOutput(GtkWindow* window, GdkMonitor* output) {
  if (!LayerShellOffered(gdk_monitor_get_display(output))) {
    FullScreenOn(window, output);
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

// A window's page goes on living with whoever holds it.
void TakeOutPage(GtkWindow* window) {
  if (GtkWidget* page = gtk_bin_get_child(GTK_BIN(window))) gtk_container_remove(GTK_CONTAINER(window), page);
}

}  // namespace

ShowSurfaces::ShowSurfaces(const char* title, Monitors& monitors) : title_(title), monitors_(monitors) {
  MonitorList list = monitors.List();
  if (list.areas.empty()) {
    // No output yet: one window, of a small screen's size, where the
    // compositor puts it.
    GtkWindow* window = MakeBlackWindow(title, GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(window, 640, 480);
    surfaces_.push_back({0, std::make_unique<ToplevelWindow>(window)});
  } else {
    surfaces_.push_back(MakeSurface(list.ids[list.primary], list.areas[list.primary]));
    for (std::size_t i = 0; i < list.areas.size(); ++i) {
      if (i != list.primary) surfaces_.push_back(MakeSurface(list.ids[i], list.areas[i]));
    }
  }
  GtkWindow* pages = PagesWindow();
  if (LayerShellOffered(gdk_display_get_default()) && !list.areas.empty()) {
    gtk_layer_set_keyboard_mode(pages, GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
  }
  g_signal_connect(pages, "hide", G_CALLBACK(OnPagesHidden), this);
  watch_ = monitors_.Watch([this] { Follow(); });
}

// The windows go one by one; the others must not see the pages' go.
ShowSurfaces::~ShowSurfaces() { g_signal_handlers_disconnect_by_data(PagesWindow(), this); }

ShowSurfaces::Surface ShowSurfaces::MakeSurface(int id, const Rect& area) {
  GtkWindow* window = MakeBlackWindow(title_, GTK_WINDOW_TOPLEVEL);
  CoverOutput(window, MonitorAt(area));
  if (gtk_layer_is_layer_window(window)) g_signal_connect(window, "delete-event", G_CALLBACK(OnClosed), nullptr);
  return {id, std::make_unique<ToplevelWindow>(window)};
}

gboolean ShowSurfaces::OnClosed(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

void ShowSurfaces::OnPagesHidden(GtkWidget*, ShowSurfaces* surfaces) {
  if (surfaces->moving_pages_) return;
  surfaces->shown_ = false;
  for (std::size_t i = 1; i < surfaces->surfaces_.size(); ++i) {
    gtk_widget_hide(GTK_WIDGET(surfaces->surfaces_[i].window->get()));
  }
}

void ShowSurfaces::HoldPages(GtkWidget* pages) { gtk_container_add(GTK_CONTAINER(PagesWindow()), pages); }

std::vector<int> ShowSurfaces::OtherMonitorIds() const {
  std::vector<int> ids;
  for (std::size_t i = 1; i < surfaces_.size(); ++i) ids.push_back(surfaces_[i].monitor_id);
  return ids;
}

void ShowSurfaces::HoldMonitorPage(int id, GtkWidget* page) {
  auto surface = std::ranges::find(surfaces_.begin() + 1, surfaces_.end(), id, &Surface::monitor_id);
  if (surface != surfaces_.end()) gtk_container_add(GTK_CONTAINER(surface->window->get()), page);
}

void ShowSurfaces::Show() {
  shown_ = true;
  for (auto it = surfaces_.rbegin(); it != surfaces_.rend(); ++it) gtk_widget_show_all(GTK_WIDGET(it->window->get()));
}

// A layer surface's output is chosen when it is shown: gtk-layer-shell
// hides the window and shows it again, which must neither hide the other
// windows nor start anything anew. A window that is no layer surface (made
// before any output was there) cannot become one once shown.
void ShowSurfaces::MovePages(int id, const Rect& area) {
  GtkWindow* pages = PagesWindow();
  surfaces_.front().monitor_id = id;
  GdkMonitor* output = MonitorAt(area);
  if (!gtk_layer_is_layer_window(pages)) {
    FullScreenOn(pages, output);
    return;
  }
  moving_pages_ = true;
  gtk_layer_set_monitor(pages, output);
  moving_pages_ = false;
}

void ShowSurfaces::Follow() {
  const MonitorList list = monitors_.List();
  if (list.areas.empty()) return;
  const int primary = list.ids[list.primary];
  if (surfaces_.front().monitor_id != primary) MovePages(primary, list.areas[list.primary]);
  // The windows of outputs gone, and the one the pages took over.
  const auto gone = std::remove_if(surfaces_.begin() + 1, surfaces_.end(), [&](const Surface& surface) {
    if (surface.monitor_id != primary && std::ranges::find(list.ids, surface.monitor_id) != list.ids.end()) {
      return false;
    }
    TakeOutPage(surface.window->get());
    return true;
  });
  surfaces_.erase(gone, surfaces_.end());
  for (std::size_t i = 0; i < list.ids.size(); ++i) {
    if (std::ranges::find(surfaces_, list.ids[i], &Surface::monitor_id) != surfaces_.end()) continue;
    surfaces_.push_back(MakeSurface(list.ids[i], list.areas[i]));
    if (shown_) gtk_widget_show_all(GTK_WIDGET(surfaces_.back().window->get()));
  }
  if (changed_) changed_();
}

}  // namespace websaver
