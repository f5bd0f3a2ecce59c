// A dialog over a show that is a layer-shell overlay surface
// (platform/wayland/show_surfaces.h). No ordinary window can be above the
// overlay layer, so such a dialog becomes an overlay surface itself, in the
// middle of the show's output, holding the keyboard while it is up.
// Compositors do not agree on the order of surfaces within one layer (sway
// puts the newest at the bottom), so while the dialog is up the show's
// surface steps down to the top layer, which is still above every ordinary
// window. Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace websaver {

class DialogOverShow {
 public:
  // When `show` is a layer surface, makes `dialog`, not yet shown, an
  // overlay surface over it as above; otherwise does nothing. `show` must
  // outlive this object.
  DialogOverShow(GtkWindow* dialog, GtkWindow* show);
  // The show's surface back in the overlay layer.
  ~DialogOverShow();
  DialogOverShow(const DialogOverShow&) = delete;
  DialogOverShow& operator=(const DialogOverShow&) = delete;

 private:
  GtkWindow* stepped_down_ = nullptr;
};

}  // namespace websaver
