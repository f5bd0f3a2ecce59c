// A repeating timer on the main loop, standing in for a window's timer: its
// ticks arrive on the main thread, between other events. An interval of 0
// never ticks.
#pragma once

#include <glib.h>

#include <functional>
#include <memory>

#include "core/repeating_timer.h"

namespace websaver {

class GlibTimer : public RepeatingTimer {
 public:
  GlibTimer(guint interval_ms, std::function<void()> tick) : interval_ms_(interval_ms), tick_(std::move(tick)) {}
  ~GlibTimer() override { Stop(); }
  GlibTimer(const GlibTimer&) = delete;
  GlibTimer& operator=(const GlibTimer&) = delete;

  void Start() override {
    if (source_ == 0 && interval_ms_ != 0) source_ = g_timeout_add(interval_ms_, &GlibTimer::OnTick, this);
  }
  void Stop() override {
    if (source_ != 0) g_source_remove(source_);
    source_ = 0;
  }

 private:
  static gboolean OnTick(gpointer data) {
    static_cast<GlibTimer*>(data)->tick_();
    return G_SOURCE_CONTINUE;
  }

  guint interval_ms_;
  std::function<void()> tick_;
  guint source_ = 0;
};

class GlibTimers : public TimerFactory {
 public:
  std::unique_ptr<RepeatingTimer> MakeTimer(std::uint32_t interval_ms, std::function<void()> tick) override {
    return std::make_unique<GlibTimer>(interval_ms, std::move(tick));
  }
};

}  // namespace websaver
