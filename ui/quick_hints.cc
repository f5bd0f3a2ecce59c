/*
 * Shows a tooltip popup a set delay after the pointer enters a registered widget. Set takes a
 * reference on each widget and connects its enter, leave and press handlers. Entering records the
 * widget and pointer and starts a one-shot timer; leaving or pressing calls Hide, which cancels
 * it. The timer calls Show, which places the widget's text near the pointer within its monitor.
 * The destructor cancels the timer and releases every widget.
 */
#include "ui/quick_hints.h"

#include <algorithm>

#include "ui/config_dialog_look.h"

namespace websaver {
namespace {

// Where the hint shows, from the pointer: below the arrow, as on Windows.
constexpr int kBelowPointer = 20;
// A hint longer than this many lines of this many characters is cut.
constexpr int kMaxLines = 8;
constexpr int kMaxCharactersPerLine = 80;

}  // namespace

QuickHints::QuickHints(GtkWindow* owner, unsigned delay_ms)
    : owner_(owner), delay_ms_(delay_ms), popup_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_POPUP))) {
  GtkWindow* popup = popup_.get();
  gtk_window_set_type_hint(popup, GDK_WINDOW_TYPE_HINT_TOOLTIP);
  gtk_window_set_transient_for(popup, owner_);
  gtk_window_set_resizable(popup, FALSE);
  gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(popup)), kHintClass);
  text_ = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(text_), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(text_), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(text_), kMaxCharactersPerLine);
  gtk_label_set_lines(GTK_LABEL(text_), kMaxLines);
  gtk_label_set_ellipsize(GTK_LABEL(text_), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(text_), 0);
  gtk_container_add(GTK_CONTAINER(popup), text_);
  gtk_widget_show(text_);
}

QuickHints::~QuickHints() {
  // A timer still pending would otherwise call OnDelay on a freed object.
  if (delay_) g_source_remove(delay_);
  for (const Hint& hint : hints_) {
    g_signal_handlers_disconnect_by_data(hint.widget, this);
    g_object_unref(hint.widget);
  }
}

void QuickHints::Set(GtkWidget* widget, std::string text) {
  // A known widget only gets its text replaced; connecting its handlers again would run each of
  // them twice per event.
  auto known = std::find_if(hints_.begin(), hints_.end(), [&](const Hint& hint) { return hint.widget == widget; });
  if (known != hints_.end()) {
    known->text = std::move(text);
    return;
  }
  // Held, so that it can be let go of here even when its window has been
  // destroyed first.
  hints_.push_back({GTK_WIDGET(g_object_ref(widget)), std::move(text)});
  gtk_widget_add_events(widget, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_BUTTON_PRESS_MASK);
  g_signal_connect(widget, "enter-notify-event", G_CALLBACK(OnEnter), this);
  g_signal_connect(widget, "leave-notify-event", G_CALLBACK(OnLeave), this);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(OnPress), this);
}

void QuickHints::Hide() {
  if (delay_) g_source_remove(delay_);
  delay_ = 0;
  pending_ = nullptr;
  gtk_widget_hide(GTK_WIDGET(popup_.get()));
}

gboolean QuickHints::OnEnter(GtkWidget* widget, GdkEventCrossing* event, QuickHints* self) {
  // Hide drops any earlier pending widget and timer, so only the widget entered last can show a
  // hint.
  self->Hide();
  self->pending_ = widget;
  self->pointer_x_ = event->x_root;
  self->pointer_y_ = event->y_root;
  self->delay_ = g_timeout_add(self->delay_ms_, &QuickHints::OnDelay, self);
  return FALSE;
}

gboolean QuickHints::OnLeave(GtkWidget*, GdkEventCrossing* event, QuickHints* self) {
  // Crossings into and out of the widget's own children are not leaving it.
  if (event->detail != GDK_NOTIFY_INFERIOR) self->Hide();
  return FALSE;
}

gboolean QuickHints::OnPress(GtkWidget*, GdkEvent*, QuickHints* self) {
  self->Hide();
  return FALSE;
}

gboolean QuickHints::OnDelay(gpointer data) {
  auto* self = static_cast<QuickHints*>(data);
  // Cleared before Show so that a later Hide does not remove a source that is already ending;
  // G_SOURCE_REMOVE then ends it.
  self->delay_ = 0;
  self->Show();
  return G_SOURCE_REMOVE;
}

void QuickHints::Show() {
  auto hint = std::find_if(hints_.begin(), hints_.end(), [&](const Hint& h) { return h.widget == pending_; });
  pending_ = nullptr;
  if (hint == hints_.end() || hint->text.empty()) return;
  GtkWindow* popup = popup_.get();
  gtk_label_set_text(GTK_LABEL(text_), hint->text.c_str());
  // Shrinking to 1 by 1 lets the popup take the new text's size instead of keeping a larger
  // earlier one.
  gtk_window_resize(popup, 1, 1);

  GtkRequisition size;
  gtk_widget_get_preferred_size(GTK_WIDGET(popup), nullptr, &size);
  GdkRectangle area{0, 0, 640, 480};
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(owner_));
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_point(display, static_cast<int>(pointer_x_), static_cast<int>(pointer_y_));
  if (monitor) gdk_monitor_get_geometry(monitor, &area);
  int x = static_cast<int>(pointer_x_);
  int y = static_cast<int>(pointer_y_) + kBelowPointer;
  // For example, on a monitor at x 0 that is 1920 wide, a 300-wide hint at pointer x 1800 moves to
  // 1620, so it ends at the right edge.
  x = std::max(area.x, std::min(x, area.x + area.width - size.width));
  // With no room below, the hint goes above the pointer with a 4-pixel gap, and the next line
  // keeps it below the monitor's top.
  if (y + size.height > area.y + area.height) y = static_cast<int>(pointer_y_) - size.height - 4;
  y = std::max(area.y, y);
  gtk_window_move(popup, x, y);
  gtk_widget_show(GTK_WIDGET(popup));
}

}  // namespace websaver
