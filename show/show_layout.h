// Where the full-screen show's window goes: over every monitor, so that no
// part of the desktop shows, with the pages on the primary monitor and
// black on the others.
#pragma once

#include <cstddef>
#include <vector>

#include "core/rect.h"

namespace websaver {

struct ShowLayout {
  // The window, in screen coordinates.
  Rect window;
  // Where the pages show, in the window's coordinates.
  Rect pages;
};

// The layout over `monitors` (screen coordinates), of which the one at
// `primary` shows the pages. With no monitors at all, the layout is empty.
ShowLayout CoverMonitors(const std::vector<Rect>& monitors, std::size_t primary);

}  // namespace websaver
