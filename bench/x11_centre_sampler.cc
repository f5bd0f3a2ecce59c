/*
 * Samples a square at the middle of the X screen from the root window and returns its pixels
 * scaled to 0 to 255 per channel. The default visual's masks, stored when the sampler is built,
 * decode each pixel in Read and encode the color PaintRoot sets as the root background.
 * OpenX11CentreSampler installs an error handler that ignores X errors, keeps the connection from
 * passing to started commands, and can paint the root before any read.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>

#include <cstdio>
#include <utility>

#include "bench/centre_sampler.h"

namespace websaver {
namespace {

// Deleters that let the unique_ptrs close the display and free each image.
struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

// Requests that fail while the screen changes under us (a window going away)
// are not worth ending the probe for: XGetImage then returns null and the
// next read tries again.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class X11CentreSampler : public CentreSampler {
 public:
  // For example, a 1920 by 1080 screen with a side of 64 puts the square at (928, 508).
  explicit X11CentreSampler(DisplayPtr display) : display_(std::move(display)), root_(DefaultRootWindow(display_.get())) {
    Screen* screen = DefaultScreenOfDisplay(display_.get());
    x_ = WidthOfScreen(screen) / 2 - kSampleSide / 2;
    y_ = HeightOfScreen(screen) / 2 - kSampleSide / 2;
    Visual* visual = DefaultVisualOfScreen(screen);
    masks_[0] = visual->red_mask;
    masks_[1] = visual->green_mask;
    masks_[2] = visual->blue_mask;
  }

  // Scales each 0 to 255 component to its mask's width. With a red mask of 0xF800, shift 11 and
  // maximum 31, red 128 becomes 128 * 31 / 255 = 15, shifted to 0x7800.
  void PaintRoot(const Rgb& color) const {
    unsigned long pixel = 0;
    const int components[3] = {color.red, color.green, color.blue};
    for (int channel = 0; channel < 3; ++channel) {
      if (masks_[channel] == 0) continue;
      int shift = __builtin_ctzl(masks_[channel]);
      pixel |= (static_cast<unsigned long>(components[channel]) * (masks_[channel] >> shift) / 255) << shift;
    }
    XSetWindowBackground(display_.get(), root_, pixel);
    XClearWindow(display_.get(), root_);
    // Waits until the server has handled the clear, so a read that follows sees the new
    // background.
    XSync(display_.get(), False);
  }

  std::vector<Rgb> Read() override {
    // A failed request gives null here, because errors are ignored, and Read then returns no
    // pixels.
    ImagePtr image(XGetImage(display_.get(), root_, x_, y_, kSampleSide, kSampleSide, AllPlanes, ZPixmap));
    std::vector<Rgb> pixels;
    if (!image) return pixels;
    for (int y = 0; y < kSampleSide; ++y) {
      for (int x = 0; x < kSampleSide; ++x) {
        unsigned long pixel = XGetPixel(image.get(), x, y);
        pixels.push_back({Channel(pixel, masks_[0]), Channel(pixel, masks_[1]), Channel(pixel, masks_[2])});
      }
    }
    return pixels;
  }

 private:
  // A channel of a TrueColor pixel, scaled to 0..255 whatever its width.
  static int Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = __builtin_ctzl(mask);
    unsigned long max = mask >> shift;
    // With mask 0xF800 and pixel bits 0x7800, the field is 15 of 31 and scales to 15 * 255 / 31 =
    // 123.
    return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
  }

  DisplayPtr display_;
  Window root_;
  int x_ = 0, y_ = 0;
  unsigned long masks_[3] = {};
};

}  // namespace

std::unique_ptr<CentreSampler> OpenX11CentreSampler(std::optional<Rgb> root_color) {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "first_paint_probe: cannot open the display\n");
    return nullptr;
  }
  // The handler applies to the whole process and is in place before the first request.
  XSetErrorHandler(IgnoreXError);
  // The command the probe starts does not inherit the connection.
  fcntl(ConnectionNumber(display.get()), F_SETFD, FD_CLOEXEC);
  auto sampler = std::make_unique<X11CentreSampler>(std::move(display));
  if (root_color) sampler->PaintRoot(*root_color);
  return sampler;
}

}  // namespace websaver
