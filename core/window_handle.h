// A window of the display system: an X11 window id here, a HWND on Windows.
// 0 means no window.
#pragma once

#include <cstdint>

namespace websaver {

using WindowHandle = std::uint32_t;

}  // namespace websaver
