#include "platform/gdk_monitors.h"

#include <gtk/gtk.h>

namespace websaver {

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
  }
  return list;
}

}  // namespace websaver
