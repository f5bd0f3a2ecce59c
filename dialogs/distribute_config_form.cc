/*
 * Builds a borderless, fixed-size window centred on the screen whose only control is a Cancel
 * button placed at fixed coordinates that closes it.
 */
#include "dialogs/distribute_config_form.h"

namespace websaver {
namespace {

constexpr int kClientWidth = 442;
constexpr int kClientHeight = 342;

// The window arrives as the signal's user data, so one handler serves without captured state.
void Button1Click(GtkButton*, gpointer window) { gtk_window_close(GTK_WINDOW(window)); }

}  // namespace

TDistributeConfigForm::TDistributeConfigForm() {
  GtkWindow* window = window_.get();
  gtk_window_set_title(window, "DistributeConfigForm");
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_widget_set_size_request(GTK_WIDGET(window), kClientWidth, kClientHeight);

  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  GtkWidget* cancel = gtk_button_new_with_mnemonic("_Cancel");
  gtk_widget_set_size_request(cancel, 73, 25);
  gtk_fixed_put(GTK_FIXED(fixed), cancel, 349, 305);
  // The window pointer passed here stays valid as long as window_, which owns it.
  g_signal_connect(cancel, "clicked", G_CALLBACK(Button1Click), window);
}

}  // namespace websaver
