// A plain rectangle in whole pixels: monitors, windows and the areas in them.
#pragma once

#include <cstdint>

namespace websaver {

// From (left, top) up to, not including, (right, bottom).
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// Plain differences: an inverted rectangle gives a negative size.
inline std::int32_t RectWidth(const Rect& rect) { return rect.right - rect.left; }
inline std::int32_t RectHeight(const Rect& rect) { return rect.bottom - rect.top; }

}  // namespace websaver
