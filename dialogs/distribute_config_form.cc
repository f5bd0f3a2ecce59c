#include "dialogs/distribute_config_form.h"

namespace websaver {
namespace {

constexpr int kClientWidth = 442;
constexpr int kClientHeight = 342;

void Button1Click(GtkButton*, gpointer window) { gtk_window_close(GTK_WINDOW(window)); }

}  // namespace

TDistributeConfigForm::TDistributeConfigForm() : window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))) {
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, "DistributeConfigForm");
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_resizable(window_, FALSE);
  gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  gtk_widget_set_size_request(GTK_WIDGET(window_), kClientWidth, kClientHeight);

  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window_), fixed);
  GtkWidget* cancel = gtk_button_new_with_mnemonic("_Cancel");
  gtk_widget_set_size_request(cancel, 73, 25);
  gtk_fixed_put(GTK_FIXED(fixed), cancel, 349, 305);
  g_signal_connect(cancel, "clicked", G_CALLBACK(Button1Click), window_);
}

TDistributeConfigForm::~TDistributeConfigForm() {
  gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(window_);
}

}  // namespace websaver
