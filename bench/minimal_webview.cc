// The least a WebKitGTK program can do to show a page full-screen: one
// undecorated window that places and sizes itself over the whole screen (on
// X11) or asks the compositor to make it full-screen (on Wayland, where a
// client cannot place its windows), one web view in it, one load.
// show_bench runs it beside websaver as the floor that no embedder of the
// same engine can go below.
//   minimal_webview URL
#include <gdk/gdkwayland.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: minimal_webview URL\n");
    return 2;
  }
  gtk_init(&argc, &argv);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) {
    gtk_window_fullscreen(GTK_WINDOW(window));
  } else {
    GdkWindow* root = gdk_get_default_root_window();
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(window), gdk_window_get_width(root), gdk_window_get_height(root));
  }
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
