// Where the full-screen show's window goes when it is one window over every
// monitor, so that no part of the desktop shows: each monitor's part of it,
// the pages on the primary monitor's.
#pragma once

#include <cstddef>
#include <vector>

#include "core/rect.h"

namespace websaver {

struct ShowLayout {
  // The window, in screen coordinates.
  Rect window;
  // Each monitor's part of the window, in the window's coordinates, in the
  // order the monitors were given.
  std::vector<Rect> monitors;
  // Where the pages show, in the window's coordinates.
  Rect pages;
};

// The layout over `monitors` (screen coordinates), of which the one at
// `primary` shows the pages (the first, when there is none at `primary`).
// With no monitors at all, the layout is empty.
ShowLayout CoverMonitors(const std::vector<Rect>& monitors, std::size_t primary);

}  // namespace websaver
