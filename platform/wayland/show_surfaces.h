// The full-screen show's windows on a Wayland session: one black window per
// output, the pages on the primary output's (the first output's, as Wayland
// has no notion of a primary one), each other output's page in its own.
//
// Where the compositor offers layer-shell (sway, Hyprland, river, KDE
// Plasma), each window is a surface of the overlay layer, anchored to the
// four edges of its output and ignoring the panels' exclusive zones, so
// nothing shows above or around it; the pages' surface takes the keyboard
// exclusively, which is how a screensaver holds the input on Wayland.
// Elsewhere (GNOME) each window is an ordinary window made full-screen on
// its output: it lies above the panels only as far as the compositor lets
// a full-screen window, and has the keyboard only while it has the focus.
//
// Outputs that come get a window; the windows of outputs that go are
// destroyed, their page taken out first. When the pages' output goes, the
// pages' window moves to the first output left, with all it holds, and
// takes the place of that output's own window. A compositor closes the
// layer surfaces of an output that goes: that close is no request to end
// the show, and goes no further than here.
//
// The windows are made with the object and destroyed with it. Main thread
// only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "display/monitor_cover.h"
#include "display/monitors.h"
#include "platform/toplevel_window.h"

namespace websaver {

class ShowSurfaces : public MonitorCover {
 public:
  // Makes the windows, titled `title`, over the outputs `monitors` lists,
  // not yet shown; `monitors` must outlive them.
  ShowSurfaces(const char* title, Monitors& monitors);
  ~ShowSurfaces() override;
  ShowSurfaces(const ShowSurfaces&) = delete;
  ShowSurfaces& operator=(const ShowSurfaces&) = delete;

  GtkWindow* PagesWindow() const override { return surfaces_.front().window->get(); }
  void HoldPages(GtkWidget* pages) override;
  std::vector<int> OtherMonitorIds() const override;
  void HoldMonitorPage(int id, GtkWidget* page) override;
  void OnMonitorsChanged(std::function<void()> changed) override { changed_ = std::move(changed); }
  // Shows the black windows, then the pages' window with all it holds.
  // Hiding the pages' window hides them all.
  void Show() override;

 private:
  struct Surface {
    // The output's monitor id; 0 for a window on no output in particular.
    int monitor_id;
    std::unique_ptr<ToplevelWindow> window;
  };

  // A black window over the output of `id` at `area`.
  Surface MakeSurface(int id, const Rect& area);
  // Puts the pages' window over the output of `id` at `area`.
  void MovePages(int id, const Rect& area);
  void Follow();
  static void OnPagesHidden(GtkWidget* pages, ShowSurfaces* surfaces);
  static gboolean OnClosed(GtkWidget* window, GdkEvent* event, gpointer);

  const char* title_;
  Monitors& monitors_;
  // The pages' window first.
  std::vector<Surface> surfaces_;
  // Between Show and the pages' window hidden: windows made meanwhile show.
  bool shown_ = false;
  // While the pages' window moves to another output, which hides it and
  // shows it again.
  bool moving_pages_ = false;
  std::function<void()> changed_;
  std::unique_ptr<MonitorsWatch> watch_;
};

}  // namespace websaver
