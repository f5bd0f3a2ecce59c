/*
 * Keeps one black popup window fitted over all monitors, with a fixed-layout area inside holding
 * the pages widget and one page per other monitor. Cover computes the layout from the monitor
 * list, moves and sizes the window, and moves each child; monitor pages carry their monitor id as
 * object data and are removed when that id is gone or has become the primary's. A watch on the
 * monitors calls Follow, which refits and then calls the change callback.
 */
#include "ui/cover_window.h"

#include <algorithm>

#include "platform/widget_style.h"
#include "show/show_layout.h"

namespace websaver {
namespace {

// Which monitor a page of the window is over.
constexpr char kMonitorKey[] = "websaver-monitor-id";

void Place(GtkWidget* area, GtkWidget* child, const Rect& where) {
  gtk_fixed_move(GTK_FIXED(area), child, where.left, where.top);
  gtk_widget_set_size_request(child, RectWidth(where), RectHeight(where));
}

}  // namespace

// Not a window the window manager places: window managers fit a window into
// one monitor or one workspace.
CoverWindow::CoverWindow(const char* title, Monitors& monitors)
    : monitors_(monitors), window_(MakeBlackWindow(title, GTK_WINDOW_POPUP)), area_(gtk_fixed_new()) {
  gtk_container_add(GTK_CONTAINER(window_.get()), area_);
  // Before `watch_` exists the window is fitted once, so it already has a place when the first
  // change arrives.
  MonitorList list = monitors_.List();
  // The window still gets a size.
  if (list.areas.empty()) list = {{{0, 0, 640, 480}}, {0}, 0};
  Cover(list);
  watch_ = monitors_.Watch([this] { Follow(); });
}

void CoverWindow::HoldPages(GtkWidget* pages) {
  pages_ = pages;
  gtk_fixed_put(GTK_FIXED(area_), pages, 0, 0);
  Cover(list_);
}

std::vector<int> CoverWindow::OtherMonitorIds() const {
  std::vector<int> ids = list_.ids;
  // `list_` is never empty, since the constructor falls back to one area, so the primary index
  // points into `ids`.
  ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(list_.primary));
  return ids;
}

void CoverWindow::HoldMonitorPage(int id, GtkWidget* page) {
  g_object_set_data(G_OBJECT(page), kMonitorKey, GINT_TO_POINTER(id));
  gtk_fixed_put(GTK_FIXED(area_), page, 0, 0);
  Cover(list_);
}

// `list_` is stored first, so OtherMonitorIds and later holds use the same list the layout was
// made from.
void CoverWindow::Cover(const MonitorList& list) {
  list_ = list;
  const ShowLayout layout = CoverMonitors(list.areas, list.primary);
  GtkWindow* window = window_.get();
  gtk_window_move(window, layout.window.left, layout.window.top);
  gtk_widget_set_size_request(GTK_WIDGET(window), RectWidth(layout.window), RectHeight(layout.window));
  gtk_window_resize(window, RectWidth(layout.window), RectHeight(layout.window));
  GList* children = gtk_container_get_children(GTK_CONTAINER(area_));
  for (GList* item = children; item; item = item->next) {
    auto* child = GTK_WIDGET(item->data);
    if (child == pages_) {
      Place(area_, child, layout.pages);
      continue;
    }
    // Only pages added by HoldMonitorPage carry the key; the pages widget is handled above.
    const int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(child), kMonitorKey));
    const auto at = std::ranges::find(list.ids, id);
    const auto index = static_cast<std::size_t>(at - list.ids.begin());
    if (at == list.ids.end() || index == list.primary) {
      gtk_container_remove(GTK_CONTAINER(area_), child);
    } else {
      Place(area_, child, layout.monitors[index]);
    }
  }
  g_list_free(children);
}

void CoverWindow::Follow() {
  const MonitorList list = monitors_.List();
  // With no monitors, the window keeps its last place and no change is reported.
  if (list.areas.empty()) return;
  Cover(list);
  if (changed_) changed_();
}

}  // namespace websaver
