/*
 * Gives a single widget CSS of its own, above the theme, and builds the show's undecorated black
 * windows with it.
 */
#include "platform/widget_style.h"

namespace websaver {

void ApplyWidgetCss(GtkWidget* widget, const char* css) {
  GtkCssProvider* style = gtk_css_provider_new();
  // Length -1 reads `css` up to its NUL. A null GError means a parse error is not reported here.
  gtk_css_provider_load_from_data(style, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(style),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The style context holds its own reference to the provider, so dropping ours keeps the rule in
  // force.
  g_object_unref(style);
}

GtkWindow* MakeBlackWindow(const char* title, GtkWindowType type) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(type));
  gtk_window_set_title(window, title);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  ApplyWidgetCss(GTK_WIDGET(window), "window { background-color: black; }");
  return window;
}

}  // namespace websaver
