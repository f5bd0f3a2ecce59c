// TOtherPreviewForm: the window of the preview mode, black. Placing it inside
// the preview area of the window handle given, and the saver's name in it,
// come later; until then it is a top-level window of its design size.
#pragma once

#include <gtk/gtk.h>

#include "platform/toplevel_window.h"

namespace websaver {

class TOtherPreviewForm {
 public:
  TOtherPreviewForm();

  GtkWindow* Window() const { return window_.get(); }

 private:
  ToplevelWindow window_;
};

}  // namespace websaver
