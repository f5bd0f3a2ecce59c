/*
 * Fills in the two Wayland services that need code of their own: the cursor hidden over the
 * program's windows visible at that moment, and a watch for a host window that always reports it
 * gone.
 */
#include "platform/wayland/wayland_display.h"

#include <vector>

namespace websaver {
namespace {

// A host's window that was never found: it is not there.
class MissingHostWatch : public HostWatch {
 public:
  bool StillThere() const override { return false; }
};

}  // namespace

void WaylandCursorHiding::SetHidden(GtkWindow*, bool hidden) {
  if (!hidden) {
    hidden_.reset();
    return;
  }
  std::vector<GtkWindow*> shown;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* window = toplevels; window; window = window->next) {
    if (gtk_widget_get_visible(GTK_WIDGET(window->data))) shown.push_back(GTK_WINDOW(window->data));
  }
  // Frees only the list; the windows it names stay.
  g_list_free(toplevels);
  // Replaces any earlier hiding with one over the windows visible now.
  hidden_.emplace(std::move(shown));
  hidden_->SetHidden(true);
}

std::unique_ptr<HostWatch> WaylandHostWindows::WatchHost(WindowHandle, std::function<void(int, int)>,
                                                         std::function<void()>) {
  // Never calls `resized` or `gone`.
  return std::make_unique<MissingHostWatch>();
}

}  // namespace websaver
