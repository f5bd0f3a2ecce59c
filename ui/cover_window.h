// The full-screen show on X11: one black window over every monitor, placed
// and sized by the program itself and left alone by the window manager
// (override-redirect), so that it covers them whatever the window manager,
// or with none; while the show runs it is kept above all others
// (StayOnTop). The pages show over the primary monitor's part of it, each
// other monitor's page over that monitor's part.
//
// When monitors come or go, the window takes the box around them all and
// the pages move to their monitor's new place, or to the new primary's when
// theirs is gone: they are moved inside the window, never made again.
// Without any monitor the window keeps a small screen's size, or its place
// when it had one. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "display/monitor_cover.h"
#include "display/monitors.h"
#include "platform/toplevel_window.h"

namespace websaver {

class CoverWindow : public MonitorCover {
 public:
  // Makes the window, titled `title`, over `monitors`, which must outlive
  // it; not yet shown.
  CoverWindow(const char* title, Monitors& monitors);
  CoverWindow(const CoverWindow&) = delete;
  CoverWindow& operator=(const CoverWindow&) = delete;

  GtkWindow* PagesWindow() const override { return window_.get(); }
  void HoldPages(GtkWidget* pages) override;
  std::vector<int> OtherMonitorIds() const override;
  void HoldMonitorPage(int id, GtkWidget* page) override;
  void OnMonitorsChanged(std::function<void()> changed) override { changed_ = std::move(changed); }
  void Show() override { gtk_widget_show_all(GTK_WIDGET(window_.get())); }

 private:
  // Fits the window to `list` and moves what it holds.
  void Cover(const MonitorList& list);
  void Follow();

  Monitors& monitors_;
  ToplevelWindow window_;
  // Inside the window, where the pages go.
  GtkWidget* area_;
  GtkWidget* pages_ = nullptr;
  MonitorList list_;
  std::function<void()> changed_;
  std::unique_ptr<MonitorsWatch> watch_;
};

}  // namespace websaver
