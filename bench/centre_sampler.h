// How first_paint_probe sees the screen: a square of a few pixels at the
// centre of the X screen, or of the compositor's first output on Wayland,
// read as it is now. The probe's one thread makes and reads a sampler.
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace websaver {

inline constexpr int kSampleSide = 4;  // a 4 x 4 square of pixels

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};

class CentreSampler {
 public:
  virtual ~CentreSampler() = default;
  // The square's pixels as they are now, row by row; empty when the read
  // failed (a window going away under an X read, a frame the compositor
  // could not copy), which the next read may not.
  virtual std::vector<Rgb> Read() = 0;
};

// Whether the read gave pixels and every one is within `tolerance` of
// `color` in each channel.
inline bool AllAre(const std::vector<Rgb>& pixels, const Rgb& color, int tolerance) {
  if (pixels.empty()) return false;
  for (const Rgb& pixel : pixels) {
    if (std::abs(pixel.red - color.red) > tolerance || std::abs(pixel.green - color.green) > tolerance ||
        std::abs(pixel.blue - color.blue) > tolerance) {
      return false;
    }
  }
  return true;
}

// The X display in $DISPLAY, read with XGetImage on the root window; its
// root window painted `root_color` first when given. Null, after a message
// on stderr, when the display cannot be opened.
std::unique_ptr<CentreSampler> OpenX11CentreSampler(std::optional<Rgb> root_color);

// The Wayland compositor in $WAYLAND_DISPLAY, read by asking it for a copy
// of the square (wlr-screencopy), as screenshot tools of wlroots
// compositors do. Each read waits for the output's next frame, so reads
// come at the output's refresh rate at most. Null, after a message on
// stderr, when the compositor cannot be reached or offers no copies.
std::unique_ptr<CentreSampler> OpenWaylandCentreSampler();

}  // namespace websaver
