// The monitors (outputs) the full-screen show covers, as the display server
// tells them, and news of the ones that come and go. Main thread only,
// after the toolkit has opened its display.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "core/rect.h"

namespace websaver {

struct MonitorList {
  // Each monitor's area, in screen coordinates.
  std::vector<Rect> areas;
  // Each monitor's id, in the order of `areas`: a monitor keeps its id as
  // long as it stays connected, and no other monitor ever gets it.
  std::vector<int> ids;
  // The one of `areas` that shows the pages: the primary monitor, or the
  // first where the display server names none.
  std::size_t primary = 0;
};

// Reports changes until it is destroyed.
class MonitorsWatch {
 public:
  virtual ~MonitorsWatch() = default;
};

class Monitors {
 public:
  virtual ~Monitors() = default;

  // May be empty, as with no output connected.
  virtual MonitorList List() = 0;

  // Calls `changed` on the main loop, never within this call, once after
  // each burst of changes to the list: monitors connected or disconnected,
  // moved or resized, another made the primary.
  virtual std::unique_ptr<MonitorsWatch> Watch(std::function<void()> changed) = 0;
};

}  // namespace websaver
