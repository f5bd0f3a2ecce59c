// The monitors as GDK lists them, on any display server: X11 names a primary
// one (RandR's), Wayland none, and then the first shows the pages. Main
// thread only, after the toolkit has opened its display.
#pragma once

#include "display/monitors.h"

namespace websaver {

class GdkMonitors : public Monitors {
 public:
  MonitorList List() override;
};

}  // namespace websaver
