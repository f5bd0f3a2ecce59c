/*
 * Builds the preview window: a black window whose fixed layout places the saver's name as a
 * wrapped bold label and, unless the setting hides it, a line that opens the program's web site
 * when pressed. The constructor lays everything out at set pixel positions. ShowInside then drops
 * the frame and taskbar entry and has the host windows put it inside the host, a little larger
 * than the host.
 */
#include "ui/other_preview_form.h"

#include "core/display_text.h"
#include "core/web_links.h"
#include "dialogs/preview_name.h"
#include "platform/open_link.h"
#include "platform/widget_style.h"

namespace websaver {
namespace {

// The font the labels ask for; fontconfig picks the nearest one installed.
constexpr char kLabelFont[] = "font-family: 'MS Sans Serif', sans-serif; font-size: 11px;";
// Lines of the name that fit its 79-pixel box; the rest is cut off.
constexpr int kNameLines = 5;

GtkWidget* NameLabel(const std::string& name) {
  GtkWidget* label = gtk_label_new(DisplayText(name).c_str());
  // The label asks for 143 by 79 pixels. A one-character max width makes it wrap at that width
  // instead of widening to the text, and word-char wrapping also breaks words too long for a line.
  gtk_widget_set_size_request(label, 143, 79);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
  gtk_label_set_lines(GTK_LABEL(label), kNameLines);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_yalign(GTK_LABEL(label), 0);
  ApplyWidgetCss(
      label,
      (std::string("label { color: white; font-weight: bold; background-color: black; ") + kLabelFont + " }").c_str());
  return label;
}

GtkWidget* PoweredByLink() {
  const std::string text = std::string("- Powered by ") + kMakerDomain;
  GtkWidget* label = gtk_label_new(text.c_str());
  ApplyWidgetCss(label, (std::string("label { color: rgb(216, 216, 216); ") + kLabelFont + " }").c_str());
  GtkWidget* box = gtk_event_box_new();
  // With no visible window of its own, the box paints nothing, so the black shows behind the text
  // while the box still takes presses.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
  gtk_container_add(GTK_CONTAINER(box), label);
  gtk_widget_set_tooltip_text(box, (std::string("Visit ") + kMakerWebsite).c_str());
  // Only once realized does the widget have a GDK window to set the hand cursor on; a display
  // without that cursor name gives null, which is passed on as is and not unreffed.
  g_signal_connect(box, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                     GdkCursor* hand = gdk_cursor_new_from_name(gtk_widget_get_display(widget), "pointer");
                     gdk_window_set_cursor(gtk_widget_get_window(widget), hand);
                     if (hand) g_object_unref(hand);
                   }),
                   nullptr);
  return box;
}

}  // namespace

TOtherPreviewForm::TOtherPreviewForm(const TSaverSetting& setting, const std::string& program_path) {
  GtkWindow* window = window_.get();
  gtk_window_set_title(window, "OtherPreviewForm");
  gtk_window_move(window, 801, 292);
  gtk_window_set_default_size(window, 517, 392);
  ApplyWidgetCss(GTK_WIDGET(window), "window { background-color: black; }");

  GtkWidget* layout = gtk_fixed_new();
  gtk_fixed_put(GTK_FIXED(layout), NameLabel(PreviewName(program_path)), 8, 12);
  // The name label is always placed; the link and its press handler exist only when
  // HideQuorvelText is false.
  if (!setting.HideQuorvelText) {
    GtkWidget* link = PoweredByLink();
    g_signal_connect(link, "button-press-event", G_CALLBACK(Label2Click), nullptr);
    gtk_fixed_put(GTK_FIXED(layout), link, 36, 95);
  }
  gtk_container_add(GTK_CONTAINER(window), layout);
}

void TOtherPreviewForm::ShowInside(HostWindows& host_windows, WindowHandle host, int width, int height) {
  GtkWindow* window = window_.get();
  // With no taskbar entry and no frame, the window shows only as a part of the preview area.
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_decorated(window, FALSE);
  // A child has no frame: its client area starts at the host's origin and
  // reaches 10 pixels past the host's right and bottom edges.
  host_windows.ShowInsideHost(window, host, 0, 0, width + 10, height + 10);
}

gboolean TOtherPreviewForm::Label2Click(GtkWidget*, GdkEvent*, gpointer) {
  OpenLink(kMakerWebsite);
  return TRUE;
}

}  // namespace websaver
