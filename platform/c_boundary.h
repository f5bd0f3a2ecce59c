// Where a callback from C (a GLib or GTK signal handler, a GIO completion)
// comes into the program's own code: no exception may unwind back into C.
// Any thread.
#pragma once

#include <glib.h>

#include <exception>

namespace websaver {

// Runs `step`; a failure is written to stderr, naming `what` ("adding an
// entry failed: ..."). Returns whether the step ran to its end.
template <typename Step>
bool AtCBoundary(const char* what, Step&& step) noexcept {
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    g_printerr("websaver: %s failed: %s\n", what, error.what());
  } catch (...) {
    g_printerr("websaver: %s failed\n", what);
  }
  return false;
}

}  // namespace websaver
