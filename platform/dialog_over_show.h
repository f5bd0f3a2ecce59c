// A dialog over the full-screen show, which no ordinary window can be above:
//
// - On Wayland the show is made of layer-shell overlay surfaces
//   (platform/wayland/show_surfaces.h), so the dialog becomes an overlay
//   surface itself, in the middle of the output the pointer is on (the
//   pages' output when the pointer has not been over the show), holding
//   the keyboard while it is up. Compositors do not agree on the order of surfaces within
//   one layer (sway puts the newest at the bottom), so while the dialog is up
//   the show's surfaces step down to the top layer, which is still above
//   every ordinary window.
// - On X11 the show is an override-redirect window, which window managers
//   leave alone and some (sway's Xwayland) stack above every window they
//   manage, so the dialog is made override-redirect too, and shown above
//   it, in the middle of the monitor the pointer is on. It gets its input
//   through the show's grab, as the show's modal dialog.
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <vector>

namespace websaver {

class DialogOverShow {
 public:
  // When `show` is such a window, makes `dialog`, not yet shown, a window
  // above it as above; otherwise does nothing. `show` must outlive this
  // object.
  DialogOverShow(GtkWindow* dialog, GtkWindow* show);
  // The surfaces stepped down back in the overlay layer.
  ~DialogOverShow();
  DialogOverShow(const DialogOverShow&) = delete;
  DialogOverShow& operator=(const DialogOverShow&) = delete;

 private:
  struct SteppedDown {
    GtkWindow* window;
    gulong destroyed;
  };

  void StepDownOverlays(GtkWindow* dialog);
  static void OnDestroyed(GtkWindow* window, DialogOverShow* self);

  std::vector<SteppedDown> stepped_down_;
};

}  // namespace websaver
