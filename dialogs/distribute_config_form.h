// TDistributeConfigForm: the settings dialog of the configure modes. A
// borderless window with a 442 by 342 client area, centred on the screen.
//
// Its controls come to live in it; until then it holds only its Cancel
// button, which closes it without writing anything.
#pragma once

#include <gtk/gtk.h>

#include "platform/toplevel_window.h"

namespace websaver {

class TDistributeConfigForm {
 public:
  TDistributeConfigForm();

  GtkWindow* Window() const { return window_.get(); }

 private:
  ToplevelWindow window_;
};

}  // namespace websaver
