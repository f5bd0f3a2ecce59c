// Timers on the main thread, as the core asks for them: started and
// stopped by their owner, ticking between other events. The real ones are
// GlibTimer (platform/glib_timer.h); tests tick fakes by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace websaver {

class RepeatingTimer {
 public:
  virtual ~RepeatingTimer() = default;
  // Starting a running timer, or stopping a stopped one, does nothing.
  virtual void Start() = 0;
  virtual void Stop() = 0;
};

class TimerFactory {
 public:
  virtual ~TimerFactory() = default;
  // A stopped timer calling `tick` every `interval_ms`; one of interval 0
  // never ticks.
  virtual std::unique_ptr<RepeatingTimer> MakeTimer(std::uint32_t interval_ms, std::function<void()> tick) = 0;
};

}  // namespace websaver
