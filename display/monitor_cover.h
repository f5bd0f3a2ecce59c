// The windows the full-screen show covers the monitors with, as the show's
// form uses them: one holds the pages and takes the input, and every other
// monitor is black or holds a page of its own. Monitors may come and go
// while the show runs: the windows follow them, and what they hold moves
// with them and is never made again.
//
// app/main.cc makes the one the display server needs: on X11 one window
// over every monitor (ui/cover_window.h), on Wayland a surface per output
// (platform/wayland/show_surfaces.h), or inside a screensaver host's window
// the host's monitor alone (ui/hosted_window.h). Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <vector>

namespace websaver {

class MonitorCover {
 public:
  virtual ~MonitorCover() = default;

  // The window the pages show in, which takes the show's input: the same one
  // for the whole show.
  virtual GtkWindow* PagesWindow() const = 0;

  // Puts `pages` over the monitor the pages show on, filling it, and keeps
  // them over it as the monitors change; when that monitor goes, they move to
  // the one that takes its place (the new primary). Called once, before
  // Show.
  virtual void HoldPages(GtkWidget* pages) = 0;

  // The monitors other than the pages' one, by their ids
  // (display/monitors.h), in the display server's order.
  virtual std::vector<int> OtherMonitorIds() const = 0;

  // Puts `page` over the monitor `id`, one of OtherMonitorIds, filling it,
  // and keeps it over it as the monitors change. When that monitor goes, or
  // the pages take it over, `page` is taken out but not destroyed: whoever
  // holds it learns of it from OnMonitorsChanged. Destroying `page` takes it
  // out too.
  virtual void HoldMonitorPage(int id, GtkWidget* page) = 0;

  // Calls `changed` on the main loop, from now until the cover is
  // destroyed, after the windows have followed a change of the monitors.
  virtual void OnMonitorsChanged(std::function<void()> changed) = 0;

  // Shows the windows with all they hold.
  virtual void Show() = 0;
};

}  // namespace websaver
