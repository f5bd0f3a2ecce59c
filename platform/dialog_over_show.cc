#include "platform/dialog_over_show.h"

#include <gtk-layer-shell.h>

namespace websaver {

DialogOverShow::DialogOverShow(GtkWindow* dialog, GtkWindow* show) {
  if (!show) return;
  if (gtk_window_get_window_type(show) == GTK_WINDOW_POPUP) {
    gtk_widget_realize(GTK_WIDGET(dialog));
    gdk_window_set_override_redirect(gtk_widget_get_window(GTK_WIDGET(dialog)), TRUE);
    return;
  }
  if (!gtk_layer_is_layer_window(show)) return;
  // A layer surface has no parent: the compositor stacks it by its layer.
  gtk_window_set_transient_for(dialog, nullptr);
  gtk_layer_init_for_window(dialog);
  gtk_layer_set_namespace(dialog, "websaver");
  gtk_layer_set_layer(dialog, GTK_LAYER_SHELL_LAYER_OVERLAY);
  gtk_layer_set_monitor(dialog, gtk_layer_get_monitor(show));
  gtk_layer_set_keyboard_mode(dialog, GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
  gtk_layer_set_layer(show, GTK_LAYER_SHELL_LAYER_TOP);
  stepped_down_ = show;
}

DialogOverShow::~DialogOverShow() {
  if (stepped_down_) gtk_layer_set_layer(stepped_down_, GTK_LAYER_SHELL_LAYER_OVERLAY);
}

}  // namespace websaver
