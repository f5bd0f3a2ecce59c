// Timers that never tick, for tests that tick the code under test by hand.
#pragma once

#include <memory>

#include "core/repeating_timer.h"

namespace websaver::testing {

class IdleTimers : public TimerFactory {
 public:
  std::unique_ptr<RepeatingTimer> MakeTimer(std::uint32_t, std::function<void()>) override {
    class Idle : public RepeatingTimer {
      void Start() override {}
      void Stop() override {}
    };
    return std::make_unique<Idle>();
  }
};

}  // namespace websaver::testing
