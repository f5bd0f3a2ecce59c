/*
 * Binds a GTK window to the show's logic. The constructor lays a browser area above a fixed-height
 * status bar, starts the pointer timer, and installs a process-wide GDK handler that offers every
 * event to the show's exit rules before normal dispatch. Window show and delete signals are
 * forwarded to the show, and the destructor restores plain dispatch and disconnects them.
 */
#include "show/web_fullscreen_form.h"

#include "platform/message_box.h"
#include "platform/webkit_browser.h"
#include "platform/widget_style.h"
#include "show/input_rules.h"

namespace websaver {
namespace {

constexpr int kStatusBarHeight = 19;

GdkRectangle PrimaryMonitorArea() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Without RandR's notion of a primary monitor, the first one is it.
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  // When the display reports no monitor at all, the window still gets a 640x480 area at the
  // origin.
  GdkRectangle area{0, 0, 640, 480};
  if (monitor) gdk_monitor_get_geometry(monitor, &area);
  return area;
}

// Reduces a GDK event to what the exit rules need: key presses flag Escape, only the primary and
// secondary buttons are told apart, and anything else is kOther.
InputEvent InputEventOf(const GdkEvent* event) {
  switch (event->type) {
    case GDK_KEY_PRESS:
      return {InputKind::kKeyPress, event->key.keyval == GDK_KEY_Escape};
    case GDK_BUTTON_PRESS:
      if (event->button.button == GDK_BUTTON_PRIMARY) return {InputKind::kLeftButtonPress};
      if (event->button.button == GDK_BUTTON_SECONDARY) return {InputKind::kRightButtonPress};
      return {InputKind::kOther};
    case GDK_MOTION_NOTIFY:
      return {InputKind::kPointerMotion};
    default:
      return {InputKind::kOther};
  }
}

}  // namespace

GtkWindow* MakeFullscreenWindow(const char* title) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, title);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  // Explicit move and size, with a size request as a floor, put the window over the primary
  // monitor without relying on a window manager.
  GdkRectangle area = PrimaryMonitorArea();
  gtk_window_move(window, area.x, area.y);
  gtk_window_set_default_size(window, area.width, area.height);
  gtk_widget_set_size_request(GTK_WIDGET(window), area.width, area.height);
  ApplyWidgetCss(GTK_WIDGET(window), "window { background-color: black; }");
  return window;
}

// Members initialise in declaration order, so the prompt and timers exist before show_, which
// receives references to them and to this form.
TWebFullscreenForm::TWebFullscreenForm(GtkWindow* window, const TSaverSetting& setting, const Registry& registry,
                                       RandomGenerator& random, BackgroundMusic& music)
    : window_(window),
      saver_state_(window),
      password_(window),
      Timer1(100, [this] { show_.Timer1Timer(); }),
      MouseTimer(2000, [this] { show_.MouseTimerTimer(); }),
      show_(setting, {*this, Timer1, music, registry, password_, random}) {
  GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  browser_area_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(layout), browser_area_, TRUE, TRUE, 0);

  StatusBar1 = gtk_event_box_new();
  gtk_widget_set_size_request(StatusBar1, -1, kStatusBarHeight);
  ApplyWidgetCss(StatusBar1, "* { background-color: #d4d0c8; }");
  status_text_ = gtk_label_new("");
  gtk_label_set_ellipsize(GTK_LABEL(status_text_), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(status_text_), 0);
  gtk_widget_set_margin_start(status_text_, 4);
  ApplyWidgetCss(status_text_, "* { color: black; font-size: 9pt; }");
  gtk_container_add(GTK_CONTAINER(StatusBar1), status_text_);
  // Keeps a later show-all from revealing the bar, so that ShowStatusBar alone toggles it.
  gtk_widget_set_no_show_all(StatusBar1, TRUE);
  gtk_widget_show(status_text_);
  gtk_box_pack_end(GTK_BOX(layout), StatusBar1, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window_), layout);

  gtk_widget_add_events(GTK_WIDGET(window_), GDK_KEY_PRESS_MASK | GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK);
  g_signal_connect(window_, "show", G_CALLBACK(OnShown), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  // Replaces GDK's handler for the whole process, so input for every window passes through
  // FilterEvent until the destructor undoes it.
  gdk_event_handler_set(&TWebFullscreenForm::FilterEvent, this, nullptr);
  MouseTimer.Start();
}

TWebFullscreenForm::~TWebFullscreenForm() {
  gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr, nullptr);
  g_signal_handlers_disconnect_by_data(window_, this);
}

void TWebFullscreenForm::FilterEvent(GdkEvent* event, gpointer form) {
  auto* self = static_cast<TWebFullscreenForm*>(form);
  // A true verdict swallows the event. Everything else goes on to GTK, including all input while
  // the show is hidden, closing or asking for the password.
  if (self->show_.ApplicationEvents1Message(InputEventOf(event))) return;
  gtk_main_do_event(event);
}

void TWebFullscreenForm::OnShown(GtkWidget*, TWebFullscreenForm* form) { form->show_.FormShow(); }

gboolean TWebFullscreenForm::OnDeleteEvent(GtkWidget*, GdkEvent*, TWebFullscreenForm* form) {
  form->show_.Close();
  // Returning TRUE stops GTK from destroying the window, so the show decides how it ends.
  return TRUE;
}

std::unique_ptr<WebBrowser> TWebFullscreenForm::CreateWebBrowser(BrowserEvents& events) {
  try {
    // Any exception while building the browser becomes nullptr, which the show answers with an
    // error box.
    return std::make_unique<WebKitBrowser>(GTK_BOX(browser_area_), events);
  } catch (...) {
    return nullptr;
  }
}

void TWebFullscreenForm::ShowStatusBar(bool visible) { gtk_widget_set_visible(StatusBar1, visible); }

void TWebFullscreenForm::SetStatusText(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(status_text_), text.c_str());
}

void TWebFullscreenForm::ShowErrorBox(const std::string& text, const std::string& caption) {
  ShowMessageBox(text, caption, MessageIcon::kNone);
}

void TWebFullscreenForm::ShowInformationBox(const std::string& text) {
  ShowMessageBox(text, "Information", MessageIcon::kInformation);
}

}  // namespace websaver
