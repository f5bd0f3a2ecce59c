#include "platform/dialog_over_show.h"

#include <gtk-layer-shell.h>

#include <algorithm>

namespace websaver {
namespace {

// The monitor of the show's surface under the pointer: a Wayland client
// learns where the pointer is only over its own surfaces, and the show's
// cover every output. Null when the pointer has not been over any of them.
GdkMonitor* PointerMonitor(GtkWindow* show) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(show));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  GdkWindow* under = pointer ? gdk_device_get_window_at_position(pointer, nullptr, nullptr) : nullptr;
  return under ? gdk_display_get_monitor_at_window(display, gdk_window_get_toplevel(under)) : nullptr;
}

}  // namespace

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
  GdkMonitor* pointer_monitor = PointerMonitor(show);
  gtk_layer_set_monitor(dialog, pointer_monitor ? pointer_monitor : gtk_layer_get_monitor(show));
  gtk_layer_set_keyboard_mode(dialog, GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
  StepDownOverlays(dialog);
}

// Every surface of the overlay layer but the dialog: the show's on each
// output, and a dialog already up under this one.
void DialogOverShow::StepDownOverlays(GtkWindow* dialog) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    if (window == dialog || !gtk_layer_is_layer_window(window) ||
        gtk_layer_get_layer(window) != GTK_LAYER_SHELL_LAYER_OVERLAY) {
      continue;
    }
    gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_TOP);
    // A surface whose output goes while the dialog is up is destroyed.
    const gulong destroyed = g_signal_connect(window, "destroy", G_CALLBACK(&DialogOverShow::OnDestroyed), this);
    stepped_down_.push_back({window, destroyed});
  }
  g_list_free(windows);
}

void DialogOverShow::OnDestroyed(GtkWindow* window, DialogOverShow* self) {
  std::erase_if(self->stepped_down_, [window](const SteppedDown& down) { return down.window == window; });
}

DialogOverShow::~DialogOverShow() {
  for (const SteppedDown& down : stepped_down_) {
    g_signal_handler_disconnect(down.window, down.destroyed);
    gtk_layer_set_layer(down.window, GTK_LAYER_SHELL_LAYER_OVERLAY);
  }
}

}  // namespace websaver
