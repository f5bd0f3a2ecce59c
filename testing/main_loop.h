// Running the GLib main loop in a test, on the test's thread, up to a
// deadline: for tests of platform code that reports through the loop.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace websaver::testing {

// Runs the main loop until `done` answers true or `timeout` has passed;
// answers `done()`.
inline bool RunMainLoopUntil(const std::function<bool()>& done,
                             std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Wakes the waiting iterations below now and then, to look at the deadline.
  const guint wake = g_timeout_add(50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(wake);
  return done();
}

}  // namespace websaver::testing
