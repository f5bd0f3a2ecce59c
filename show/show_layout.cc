/*
 * Builds one window over the bounding box of every monitor, then gives each monitor in that
 * window's coordinates, so the pages can sit on the primary.
 */
#include "show/show_layout.h"

#include <algorithm>

namespace websaver {

ShowLayout CoverMonitors(const std::vector<Rect>& monitors, std::size_t primary) {
  if (monitors.empty()) return {};
  if (primary >= monitors.size()) primary = 0;
  // The union starts from a real monitor, not a zero rect, so the origin stays out of it when no
  // monitor touches 0,0.
  ShowLayout layout{monitors[primary], {}, {}};
  Rect& all = layout.window;
  for (const Rect& monitor : monitors) {
    all.left = std::min(all.left, monitor.left);
    all.top = std::min(all.top, monitor.top);
    all.right = std::max(all.right, monitor.right);
    all.bottom = std::max(all.bottom, monitor.bottom);
  }
  for (const Rect& monitor : monitors) {
    layout.monitors.push_back(
        {monitor.left - all.left, monitor.top - all.top, monitor.right - all.left, monitor.bottom - all.top});
  }
  layout.pages = layout.monitors[primary];
  return layout;
}

}  // namespace websaver
