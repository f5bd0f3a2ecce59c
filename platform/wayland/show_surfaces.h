// The full-screen show's windows on a Wayland session: one black window per
// output, the pages on the primary output's (the first output's, as Wayland
// has no notion of a primary one).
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
// The windows are made with the object and destroyed with it. Main thread
// only.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "display/monitors.h"
#include "platform/toplevel_window.h"

namespace websaver {

class ShowSurfaces {
 public:
  // Makes the windows, titled `title`, over the outputs `monitors` lists,
  // not yet shown.
  ShowSurfaces(const char* title, Monitors& monitors);
  ~ShowSurfaces();
  ShowSurfaces(const ShowSurfaces&) = delete;
  ShowSurfaces& operator=(const ShowSurfaces&) = delete;

  // The window the pages show in.
  GtkWindow* PagesWindow() const { return windows_.front()->get(); }
  // Where the pages show in it: the whole of its output.
  GdkRectangle PageArea() const { return page_area_; }
  // Shows the black windows, then the pages' window with all it holds.
  // Hiding the pages' window hides them all.
  void ShowAll();

 private:
  static void OnPagesHidden(GtkWidget* pages, ShowSurfaces* surfaces);

  std::vector<std::unique_ptr<ToplevelWindow>> windows_;
  GdkRectangle page_area_{};
};

}  // namespace websaver
