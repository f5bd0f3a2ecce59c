// TDistributeConfigForm: the settings dialog of the configure modes. A
// borderless window with a 442 by 342 client area, centred on the screen.
//
// Its controls come to live in it; until then it holds only its Cancel
// button, which closes it without writing anything.
#pragma once

#include <gtk/gtk.h>

namespace websaver {

class TDistributeConfigForm {
 public:
  TDistributeConfigForm();
  ~TDistributeConfigForm();
  TDistributeConfigForm(const TDistributeConfigForm&) = delete;
  TDistributeConfigForm& operator=(const TDistributeConfigForm&) = delete;

  GtkWindow* Window() const { return window_; }

 private:
  GtkWindow* window_;
};

}  // namespace websaver
