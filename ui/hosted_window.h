// The show inside a screensaver host's window: a borderless black window
// made a child of the host's, the pages filling it. The host covers one
// monitor with it (hosts run a show per monitor), so there are no other
// monitors here, and the window follows the host's size, not the monitors.
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "core/window_handle.h"
#include "display/host_window.h"
#include "display/monitor_cover.h"
#include "platform/toplevel_window.h"

namespace websaver {

class HostedWindow : public MonitorCover {
 public:
  // Makes the window, titled `title`, for the host's window `host` of the
  // size `area`; `host_windows` must outlive it. Not yet shown.
  HostedWindow(const char* title, HostWindows& host_windows, WindowHandle host, const HostArea& area);

  GtkWindow* PagesWindow() const override { return window_.get(); }
  void HoldPages(GtkWidget* pages) override { gtk_container_add(GTK_CONTAINER(window_.get()), pages); }
  std::vector<int> OtherMonitorIds() const override { return {}; }
  void HoldMonitorPage(int, GtkWidget*) override {}
  void OnMonitorsChanged(std::function<void()>) override {}
  // Shows the window inside the host's, covering it.
  void Show() override;

  // The host's window is now `width` by `height`.
  void Resize(int width, int height);

 private:
  HostWindows& host_windows_;
  const WindowHandle host_;
  HostArea area_;
  ToplevelWindow window_;
};

}  // namespace websaver
