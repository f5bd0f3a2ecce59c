// The monitors as GDK lists them, on any display server: X11 names a primary
// one (RandR's), Wayland none, and then the first shows the pages. A
// monitor's id is given to its GdkMonitor when it is first listed, so it
// lasts as long as GDK keeps the monitor. Main thread only, after the
// toolkit has opened its display.
#pragma once

#include "display/monitors.h"

namespace websaver {

class GdkMonitors : public Monitors {
 public:
  MonitorList List() override;
  std::unique_ptr<MonitorsWatch> Watch(std::function<void()> changed) override;

 private:
  int next_id_ = 1;
};

}  // namespace websaver
