/*
 * Hides the pointer by putting one blank cursor on each shown window and on every child window
 * inside it. It holds a reference to each of those windows and watches its cursor property until
 * SetHidden(false) undoes both.
 */
#include "platform/wayland/hidden_pointer.h"

#include <utility>

namespace websaver {

HiddenPointer::HiddenPointer(std::vector<GtkWindow*> windows) : windows_(std::move(windows)) {}

HiddenPointer::~HiddenPointer() { SetHidden(false); }

void HiddenPointer::SetHidden(bool hidden) {
  // An empty blanked_ means the pointer is shown. If no window had a GdkWindow yet, blanked_ stays
  // empty, and a later SetHidden(true) tries again.
  if (hidden == !blanked_.empty()) return;
  if (!hidden) {
    for (const auto& window : blanked_) {
      // Disconnected before the cursor is reset, otherwise OnCursorChanged would blank it again.
      g_signal_handlers_disconnect_by_data(window.get(), this);
      gdk_window_set_cursor(window.get(), nullptr);
    }
    blanked_.clear();
    return;
  }
  for (GtkWindow* window : windows_) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    if (!surface) continue;
    if (!blank_) blank_.reset(gdk_cursor_new_for_display(gdk_window_get_display(surface), GDK_BLANK_CURSOR));
    Blank(surface);
  }
}

// The window and every window inside it.
void HiddenPointer::Blank(GdkWindow* window) {
  blanked_.emplace_back(GDK_WINDOW(g_object_ref(window)));
  gdk_window_set_cursor(window, blank_.get());
  g_signal_connect(window, "notify::cursor", G_CALLBACK(OnCursorChanged), this);
  GList* children = gdk_window_get_children(window);
  for (GList* child = children; child; child = child->next) Blank(GDK_WINDOW(child->data));
  g_list_free(children);
}

void HiddenPointer::OnCursorChanged(GdkWindow* window, GParamSpec*, gpointer data) {
  auto* pointer = static_cast<HiddenPointer*>(data);
  // Setting the blank cursor sends the notification again, but this comparison then stops the
  // loop.
  if (gdk_window_get_cursor(window) != pointer->blank_.get()) gdk_window_set_cursor(window, pointer->blank_.get());
}

}  // namespace websaver
