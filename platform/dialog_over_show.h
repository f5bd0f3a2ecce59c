// A dialog over the full-screen show, which no ordinary window can be above:
//
// - On Wayland the show is made of layer-shell overlay surfaces
//   (platform/wayland/show_surfaces.h), so the dialog becomes an overlay
//   surface itself, in the middle of the show's output, holding the keyboard
//   while it is up. Compositors do not agree on the order of surfaces within
//   one layer (sway puts the newest at the bottom), so while the dialog is up
//   the show's surface steps down to the top layer, which is still above
//   every ordinary window.
// - On X11 the show is an override-redirect window, which window managers
//   leave alone and some (sway's Xwayland) stack above every window they
//   manage, so the dialog is made override-redirect too, and shown above
//   it. It gets its input through the show's grab, as the show's modal
//   dialog.
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace websaver {

class DialogOverShow {
 public:
  // When `show` is such a window, makes `dialog`, not yet shown, a window
  // above it as above; otherwise does nothing. `show` must outlive this
  // object.
  DialogOverShow(GtkWindow* dialog, GtkWindow* show);
  // The show's surface back in the overlay layer.
  ~DialogOverShow();
  DialogOverShow(const DialogOverShow&) = delete;
  DialogOverShow& operator=(const DialogOverShow&) = delete;

 private:
  GtkWindow* stepped_down_ = nullptr;
};

}  // namespace websaver
