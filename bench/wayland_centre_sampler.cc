/*
 * Captures a small square at the middle of the compositor's first output through the wlr screen
 * copy protocol and returns its pixels as Rgb values. OpenWaylandCentreSampler connects and calls
 * Start, which binds shared memory, the first output and the copy manager from the registry and
 * works out the square's logical position; Read may run only after Start succeeds. Each Read asks
 * for one region frame, waits for the compositor to describe its buffer, has it copied into a
 * ShmBuffer and converts the bytes. The ShmBuffer is kept between reads and remade only when the
 * description changes, and DispatchUntil bounds every wait by the frame deadline.
 */
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "bench/centre_sampler.h"

namespace websaver {
namespace {

// The screen copy protocol's two interfaces at version 1, as its XML file
// describes them (no such file is installed, so they are written out here).
// Version 1 sends a frame's buffer description once, and nothing the
// probe would have to ignore (damage, DMA-BUF offers).
extern const wl_interface frame_interface;

// Null interface entries for messages with no object arguments; seven entries cover the longest
// signature, "nioiiii".
const wl_interface* no_types[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* copy_types[] = {&wl_buffer_interface};
// The order here fixes the opcodes, so FrameRequest must give copy 0 and destroy 1.
const wl_message frame_requests[] = {{"copy", "o", copy_types}, {"destroy", "", no_types}};
// Events are numbered by position, and FrameListener's fields must follow this same order, since
// each event calls the listener entry at its own index.
const wl_message frame_events[] = {
    {"buffer", "uuuu", no_types}, {"flags", "u", no_types}, {"ready", "uuu", no_types}, {"failed", "", no_types}};
const wl_interface frame_interface = {"zwlr_screencopy_frame_v1", 1, 2, frame_requests, 4, frame_events};

// One type per argument of capture_output_region: the new frame, the cursor flag, the output, then
// four integers. capture_output shares the first three.
const wl_interface* capture_types[] = {&frame_interface, nullptr, &wl_output_interface, nullptr, nullptr, nullptr,
                                       nullptr};
const wl_message manager_requests[] = {{"capture_output", "nio", capture_types},
                                       {"capture_output_region", "nioiiii", capture_types},
                                       {"destroy", "", no_types}};
// The manager sends no events, so it has no event table.
const wl_interface manager_interface = {"zwlr_screencopy_manager_v1", 1, 3, manager_requests, 0, nullptr};

// Values are indices into manager_requests; capture_output, index 0, is never sent.
enum ManagerRequest { kCaptureOutputRegion = 1, kDestroyManager = 2 };
enum FrameRequest { kCopy = 0, kDestroyFrame = 1 };

// How long the compositor may take to describe or fill one copy: a frame
// comes every 17 ms at 60 Hz.
constexpr std::chrono::seconds kFrameDeadline{1};

// What the compositor said about one copy.
struct FrameState {
  // `described` is set by the buffer event, `ready` and `failed` by the frame's last event.
  bool described = false, ready = false, failed = false;
  uint32_t format = 0, width = 0, height = 0, stride = 0;
};

// Read installs this as the frame's table of handlers, so the fields must match frame_events one
// to one.
struct FrameListener {
  void (*buffer)(void*, wl_proxy*, uint32_t, uint32_t, uint32_t, uint32_t);
  void (*flags)(void*, wl_proxy*, uint32_t);
  void (*ready)(void*, wl_proxy*, uint32_t, uint32_t, uint32_t);
  void (*failed)(void*, wl_proxy*);
};

// The buffer event replaces the whole state; the flags event is ignored.
const FrameListener frame_listener = {
    [](void* data, wl_proxy*, uint32_t format, uint32_t width, uint32_t height, uint32_t stride) {
      *static_cast<FrameState*>(data) = {true, false, false, format, width, height, stride};
    },
    [](void*, wl_proxy*, uint32_t) {},
    [](void* data, wl_proxy*, uint32_t, uint32_t, uint32_t) { static_cast<FrameState*>(data)->ready = true; },
    [](void* data, wl_proxy*) { static_cast<FrameState*>(data)->failed = true; },
};

// Whether the probe reads `format`: 32-bit pixels with the red, green and
// blue bytes at known places.
bool Readable(uint32_t format) {
  // Any other format makes Read return no pixels.
  return format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ABGR8888 ||
         format == WL_SHM_FORMAT_XBGR8888;
}

// A shared-memory buffer the compositor copies frames of `state`'s
// description into.
class ShmBuffer {
 public:
  // Size is stride times height, for example stride 400 and height 100 give 40000 bytes. If any
  // step fails, buffer_ stays null, which Read checks before copying.
  ShmBuffer(wl_shm* shm, const FrameState& state)
      : format_(state.format), width_(state.width), height_(state.height), stride_(state.stride),
        size_(static_cast<size_t>(state.stride) * state.height) {
    int fd = memfd_create("first_paint_probe", MFD_CLOEXEC);
    if (fd < 0) return;
    if (ftruncate(fd, static_cast<off_t>(size_)) == 0) {
      void* data = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (data != MAP_FAILED) {
        data_ = static_cast<const uint8_t*>(data);
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size_));
        buffer_ = wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_),
                                            static_cast<int32_t>(stride_), format_);
        // Under the wl_shm protocol the buffer stays valid after its pool is destroyed.
        wl_shm_pool_destroy(pool);
      }
    }
    // The descriptor is closed on every path; a mapping stays valid after its descriptor is
    // closed.
    close(fd);
  }
  // The buffer goes before its memory is unmapped.
  ~ShmBuffer() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (data_) munmap(const_cast<uint8_t*>(data_), size_);
  }
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  // Read reuses the buffer only when all four values match the new description.
  bool Fits(const FrameState& state) const {
    return state.format == format_ && state.width == width_ && state.height == height_ && state.stride == stride_;
  }
  wl_buffer* buffer() const { return buffer_; }

  // Returns width times height pixels in row order; the fourth byte of each pixel, alpha or
  // padding, is skipped.
  std::vector<Rgb> Pixels() const {
    // Little-endian ARGB/XRGB keeps blue in the first byte; ABGR/XBGR red.
    const bool blue_first = format_ == WL_SHM_FORMAT_ARGB8888 || format_ == WL_SHM_FORMAT_XRGB8888;
    std::vector<Rgb> pixels;
    for (uint32_t y = 0; y < height_; ++y) {
      for (uint32_t x = 0; x < width_; ++x) {
        // Rows start at multiples of the stride, which can exceed width times 4; with stride 400,
        // pixel (2, 1) starts at byte 408.
        const uint8_t* pixel = data_ + y * stride_ + x * 4;
        const int first = pixel[0], green = pixel[1], third = pixel[2];
        pixels.push_back(blue_first ? Rgb{third, green, first} : Rgb{first, green, third});
      }
    }
    return pixels;
  }

 private:
  uint32_t format_, width_, height_, stride_;
  size_t size_;
  const uint8_t* data_ = nullptr;
  wl_buffer* buffer_ = nullptr;
};

// The first output's size in pixels, and its scale.
struct OutputState {
  // Scale starts at 1 and the scale handler keeps it at least 1, so Start can divide by it even
  // when no scale event arrives.
  int width = 0, height = 0, scale = 1;
};

const wl_output_listener output_listener = {
    [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {},
    [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
      // Only the current mode sets the size; other advertised modes are skipped.
      if (flags & WL_OUTPUT_MODE_CURRENT) {
        static_cast<OutputState*>(data)->width = width;
        static_cast<OutputState*>(data)->height = height;
      }
    },
    [](void*, wl_output*) {},
    [](void* data, wl_output*, int32_t scale) { static_cast<OutputState*>(data)->scale = std::max(scale, 1); },
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {},
};

class WaylandCentreSampler : public CentreSampler {
 public:
  explicit WaylandCentreSampler(wl_display* display) : display_(display) {}
  // The buffer goes before the shared memory it came from, and the manager's destroy request is
  // sent while the connection is still open, before the disconnect.
  ~WaylandCentreSampler() override {
    buffer_.reset();
    if (manager_) {
      wl_proxy_marshal(manager_, kDestroyManager);
      wl_proxy_destroy(manager_);
    }
    if (output_) wl_output_destroy(output_);
    if (shm_) wl_shm_destroy(shm_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }
  WaylandCentreSampler(const WaylandCentreSampler&) = delete;
  WaylandCentreSampler& operator=(const WaylandCentreSampler&) = delete;

  // Finds the compositor's shared memory, first output and screen copies,
  // and the middle of that output. False, after a message on stderr, when
  // one is missing.
  bool Start() {
    // Static, because the registry keeps using it after Start returns. Only the first global of
    // each interface is bound; later ones are skipped by the null checks.
    static const wl_registry_listener registry_listener = {
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
          auto* sampler = static_cast<WaylandCentreSampler*>(data);
          if (!sampler->shm_ && std::strcmp(interface, wl_shm_interface.name) == 0) {
            sampler->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
          } else if (!sampler->output_ && std::strcmp(interface, wl_output_interface.name) == 0) {
            // Capped at 2: scale events arrive from version 2, and no later version is asked for.
            sampler->output_ = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 2)));
          } else if (!sampler->manager_ && std::strcmp(interface, manager_interface.name) == 0) {
            sampler->manager_ = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &manager_interface, 1));
          }
        },
        [](void*, wl_registry*, uint32_t) {},
    };
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registry_listener, this);
    // The roundtrip makes the compositor announce every global and handle the binds before the
    // checks below.
    wl_display_roundtrip(display_);
    if (!shm_ || !output_ || !manager_) {
      std::fprintf(stderr, "first_paint_probe: the Wayland compositor offers no %s\n",
                   !manager_ ? "screen copies (zwlr_screencopy_manager_v1)" : !output_ ? "output" : "shared memory");
      return false;
    }
    OutputState output;
    wl_output_add_listener(output_, &output_listener, &output);
    // The output's mode and scale are sent after the bind, so a second roundtrip is needed to
    // receive them.
    wl_display_roundtrip(display_);
    if (output.width <= 0 || output.height <= 0) {
      std::fprintf(stderr, "first_paint_probe: the compositor's first output has no mode\n");
      return false;
    }
    // The region is asked for in the output's logical coordinates.
    x_ = output.width / output.scale / 2 - kSampleSide / 2;
    y_ = output.height / output.scale / 2 - kSampleSide / 2;
    return true;
  }

  std::vector<Rgb> Read() override {
    FrameState state;
    // The arguments are the new frame, a cursor flag of 0, the output, then the square's position
    // and size.
    wl_proxy* frame = wl_proxy_marshal_constructor(manager_, kCaptureOutputRegion, &frame_interface, nullptr, 0,
                                                   output_, x_, y_, kSampleSide, kSampleSide);
    wl_proxy_add_listener(frame, reinterpret_cast<void (**)(void)>(const_cast<FrameListener*>(&frame_listener)),
                          &state);
    std::vector<Rgb> pixels;
    // The copy is sent only once the buffer is described, not failed, and in a format Pixels can
    // read; otherwise the result stays empty.
    if (DispatchUntil([&] { return state.described || state.failed; }) && !state.failed && Readable(state.format)) {
      if (!buffer_ || !buffer_->Fits(state)) buffer_ = std::make_unique<ShmBuffer>(shm_, state);
      if (buffer_->buffer()) {
        wl_proxy_marshal(frame, kCopy, buffer_->buffer());
        // A timeout, a failed event or a broken connection leaves `pixels` empty.
        if (DispatchUntil([&] { return state.ready || state.failed; }) && state.ready) pixels = buffer_->Pixels();
      }
    }
    // The frame is destroyed on every path, whether or not it was copied.
    wl_proxy_marshal(frame, kDestroyFrame);
    wl_proxy_destroy(frame);
    return pixels;
  }

 private:
  // Dispatches the compositor's events until `done()` holds; false when
  // the frame deadline passes first or the connection breaks.
  template <typename Done>
  bool DispatchUntil(Done done) {
    // Each wait gets its own one-second deadline.
    const auto deadline = std::chrono::steady_clock::now() + kFrameDeadline;
    while (true) {
      // Queued events are dispatched before `done` is checked, so a state already set ends the
      // wait at once.
      if (wl_display_dispatch_pending(display_) < 0) return false;
      if (done()) return true;
      // prepare_read fails while events are still queued; looping dispatches them first.
      if (wl_display_prepare_read(display_) != 0) continue;
      // Sends the capture or copy request before waiting for its answer.
      wl_display_flush(display_);
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd connection{wl_display_get_fd(display_), POLLIN, 0};
      // On a timeout or poll error the read is cancelled. Only a passed deadline ends the wait;
      // otherwise the loop tries again.
      if (left <= 0 || poll(&connection, 1, static_cast<int>(left)) <= 0) {
        wl_display_cancel_read(display_);
        if (left <= 0) return false;
        continue;
      }
      // Events read here are dispatched at the top of the next iteration.
      if (wl_display_read_events(display_) < 0) return false;
    }
  }

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_output* output_ = nullptr;
  // Held as a plain proxy; its requests are sent by opcode.
  wl_proxy* manager_ = nullptr;
  // Kept between reads and remade only when Fits fails.
  std::unique_ptr<ShmBuffer> buffer_;
  // The square's corner in the output's logical coordinates, set by Start.
  int x_ = 0, y_ = 0;
};

}  // namespace

// Returns null when the connection fails or Start fails; in the second case the sampler's
// destructor disconnects.
std::unique_ptr<CentreSampler> OpenWaylandCentreSampler() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "first_paint_probe: cannot reach the Wayland compositor in $WAYLAND_DISPLAY\n");
    return nullptr;
  }
  auto sampler = std::make_unique<WaylandCentreSampler>(display);
  if (!sampler->Start()) return nullptr;
  return sampler;
}

}  // namespace websaver
