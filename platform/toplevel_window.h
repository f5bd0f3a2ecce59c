// Ownership of one top-level GTK window: made on construction, destroyed
// (and so removed from the screen and the toolkit's list) on destruction,
// also when the window was destroyed already.
#pragma once

#include <gtk/gtk.h>

namespace websaver {

class ToplevelWindow {
 public:
  ToplevelWindow() : ToplevelWindow(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))) {}
  // Takes over a window just made.
  explicit ToplevelWindow(GtkWindow* window) : window_(window) { g_object_ref_sink(window_); }
  ~ToplevelWindow() {
    gtk_widget_destroy(GTK_WIDGET(window_));
    g_object_unref(window_);
  }
  ToplevelWindow(const ToplevelWindow&) = delete;
  ToplevelWindow& operator=(const ToplevelWindow&) = delete;

  GtkWindow* get() const { return window_; }

 private:
  GtkWindow* window_;
};

}  // namespace websaver
