// Styling one widget with a CSS rule set, as the forms' colours and fonts are
// given.
#pragma once

#include <gtk/gtk.h>

namespace websaver {

// Adds `css` to the widget's own style, above the theme.
void ApplyWidgetCss(GtkWidget* widget, const char* css);

// A borderless black window titled `title`, kept out of the task bar, not
// yet shown: the show's windows.
GtkWindow* MakeBlackWindow(const char* title, GtkWindowType type);

}  // namespace websaver
