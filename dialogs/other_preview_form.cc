#include "dialogs/other_preview_form.h"

#include "platform/widget_style.h"

namespace websaver {

TOtherPreviewForm::TOtherPreviewForm() : window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))) {
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, "OtherPreviewForm");
  gtk_window_move(window_, 801, 292);
  gtk_window_set_default_size(window_, 517, 392);

  ApplyWidgetCss(GTK_WIDGET(window_), "window { background-color: black; }");
}

TOtherPreviewForm::~TOtherPreviewForm() {
  gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(window_);
}

}  // namespace websaver
