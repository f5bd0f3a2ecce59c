#include "show/show_layout.h"

#include <algorithm>

namespace websaver {

ShowLayout CoverMonitors(const std::vector<Rect>& monitors, std::size_t primary) {
  if (monitors.empty()) return {};
  if (primary >= monitors.size()) primary = 0;
  Rect all = monitors[primary];
  for (const Rect& monitor : monitors) {
    all.left = std::min(all.left, monitor.left);
    all.top = std::min(all.top, monitor.top);
    all.right = std::max(all.right, monitor.right);
    all.bottom = std::max(all.bottom, monitor.bottom);
  }
  const Rect& pages = monitors[primary];
  return {all, {pages.left - all.left, pages.top - all.top, pages.right - all.left, pages.bottom - all.top}};
}

}  // namespace websaver
