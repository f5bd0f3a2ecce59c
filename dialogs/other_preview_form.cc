/*
 * Sets up the preview's top-level window: its title, a fixed position and default size, and a
 * black background through CSS.
 */
#include "dialogs/other_preview_form.h"

#include "platform/widget_style.h"

namespace websaver {

TOtherPreviewForm::TOtherPreviewForm() {
  GtkWindow* window = window_.get();
  gtk_window_set_title(window, "OtherPreviewForm");
  gtk_window_move(window, 801, 292);
  gtk_window_set_default_size(window, 517, 392);

  ApplyWidgetCss(GTK_WIDGET(window), "window { background-color: black; }");
}

}  // namespace websaver
