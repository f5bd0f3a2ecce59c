// The monitors (outputs) the full-screen show covers, as the display server
// tells them. Main thread only, after the toolkit has opened its display.
#pragma once

#include <cstddef>
#include <vector>

#include "core/rect.h"

namespace websaver {

struct MonitorList {
  // Each monitor's area, in screen coordinates.
  std::vector<Rect> areas;
  // The one of `areas` that shows the pages: the primary monitor, or the
  // first where the display server names none.
  std::size_t primary = 0;
};

class Monitors {
 public:
  virtual ~Monitors() = default;

  // May be empty, as with no output connected.
  virtual MonitorList List() = 0;
};

}  // namespace websaver
