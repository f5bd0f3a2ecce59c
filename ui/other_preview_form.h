// TOtherPreviewForm: the window of the preview mode. Black, with the
// saver's name in bold white at the top left and, unless HideQuorvelText,
// a "- Powered by" link to the program's web site below it.
//
// Given a host window (the preview area), it becomes that window's child
// and covers it, and the program ends when the host window goes away.
// Without one it is a top-level framed window of its design size.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "core/window_handle.h"
#include "display/host_window.h"
#include "platform/toplevel_window.h"
#include "settings/saver_setting.h"

namespace websaver {

class TOtherPreviewForm {
 public:
  // `program_path` is the program's own path, which names the saver.
  TOtherPreviewForm(const TSaverSetting& setting, const std::string& program_path);

  GtkWindow* Window() const { return window_.get(); }

  // Shows the form inside `host`, whose size is `width` by `height`.
  void ShowInside(HostWindows& host_windows, WindowHandle host, int width, int height);

 private:
  static gboolean Label2Click(GtkWidget* widget, GdkEvent* event, gpointer);

  ToplevelWindow window_;
};

}  // namespace websaver
