// TWebFullscreenForm: the show's window. Borderless, black, kept above all
// others and covering the primary monitor, placed and sized by the program
// itself so that it does so with or without a window manager.
//
// The browser, page rotation, music and exit rules come to live in it; until
// then any key press or mouse click closes it.
#pragma once

#include <gtk/gtk.h>

#include "platform/toplevel_window.h"

namespace websaver {

class TWebFullscreenForm {
 public:
  TWebFullscreenForm();

  GtkWindow* Window() const { return window_.get(); }

 private:
  ToplevelWindow window_;
};

}  // namespace websaver
