#include "platform/gdk_monitors.h"

#include <gtk/gtk.h>

#include <utility>

#include "platform/c_boundary.h"

namespace websaver {
namespace {

constexpr char kIdKey[] = "websaver-monitor-id";

// Changes come in bursts (a monitor removed, the others moved, another made
// the primary, each its own signal): they are reported together, this long
// after the first.
constexpr guint kBurstMs = 50;

// GDK signals that the monitors changed: the display's for monitors that
// come and go, the screen's for any change of the layout.
class GdkMonitorsWatch : public MonitorsWatch {
 public:
  explicit GdkMonitorsWatch(std::function<void()> changed)
      : display_(gdk_display_get_default()),
        screen_(gdk_display_get_default_screen(display_)),
        changed_(std::move(changed)) {
    g_signal_connect_swapped(display_, "monitor-added", G_CALLBACK(OnChange), this);
    g_signal_connect_swapped(display_, "monitor-removed", G_CALLBACK(OnChange), this);
    g_signal_connect_swapped(screen_, "monitors-changed", G_CALLBACK(OnChange), this);
  }
  ~GdkMonitorsWatch() override {
    g_signal_handlers_disconnect_by_data(display_, this);
    g_signal_handlers_disconnect_by_data(screen_, this);
    if (report_ != 0) g_source_remove(report_);
  }
  GdkMonitorsWatch(const GdkMonitorsWatch&) = delete;
  GdkMonitorsWatch& operator=(const GdkMonitorsWatch&) = delete;

 private:
  static void OnChange(GdkMonitorsWatch* self) {
    if (self->report_ == 0) self->report_ = g_timeout_add(kBurstMs, &GdkMonitorsWatch::OnReport, self);
  }
  static gboolean OnReport(gpointer data) {
    auto* self = static_cast<GdkMonitorsWatch*>(data);
    self->report_ = 0;
    AtCBoundary("following the monitors", [self] { self->changed_(); });
    return G_SOURCE_REMOVE;
  }

  GdkDisplay* display_;
  GdkScreen* screen_;
  std::function<void()> changed_;
  guint report_ = 0;
};

}  // namespace

MonitorList GdkMonitors::List() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  MonitorList list;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    if (monitor == primary) list.primary = list.areas.size();
    list.areas.push_back({area.x, area.y, area.x + area.width, area.y + area.height});
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(monitor), kIdKey));
    if (id == 0) {
      id = next_id_++;
      g_object_set_data(G_OBJECT(monitor), kIdKey, GINT_TO_POINTER(id));
    }
    list.ids.push_back(id);
  }
  return list;
}

std::unique_ptr<MonitorsWatch> GdkMonitors::Watch(std::function<void()> changed) {
  return std::make_unique<GdkMonitorsWatch>(std::move(changed));
}

}  // namespace websaver
