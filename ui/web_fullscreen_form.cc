#include "ui/web_fullscreen_form.h"

#include <chrono>
#include <optional>

#include "platform/c_boundary.h"
#include "platform/exit_deadline.h"
#include "platform/message_box.h"
#include "platform/webkit_show_browser.h"
#include "platform/widget_style.h"
#include "show/input_rules.h"

namespace websaver {
namespace {

constexpr int kStatusBarHeight = 19;

// From the start of the ending to the forced exit, leaving the rest of a
// second to end the helper processes and the process itself.
constexpr std::chrono::milliseconds kEndingBudget{700};

// Runs `step` of a callback from C; a failed step that was to end the show
// leaves the ending to the deadline.
enum class OnFailure { kGoOn, kEnd };

template <typename Step>
void AtCBoundary(const char* what, OnFailure on_failure, Step step) {
  if (!websaver::AtCBoundary(what, step) && on_failure == OnFailure::kEnd) ExitDeadline::Process().Arm(kEndingBudget);
}

// A monitor's browser, in a box of its own over its monitor; the box goes
// with it. It leaves the keyboard where it was: with the show's browser
// where the two share a window.
class MonitorBrowser : public WebBrowser {
 public:
  MonitorBrowser(MonitorCover& cover, int monitor_id, BrowserEvents& events, const WebsiteData& data, bool preload)
      : box_(GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)))) {
    cover.HoldMonitorPage(monitor_id, box_.get());
    gtk_widget_show(box_.get());
    GtkWindow* window = cover.PagesWindow();
    GtkWidget* focus = gtk_window_get_focus(window);
    browser_.emplace(GTK_BOX(box_.get()), events, data, /*in_host=*/false, preload);
    if (focus) gtk_window_set_focus(window, focus);
  }

  BrowserOptions Options() const override { return browser_->Options(); }
  void SetOptions(const BrowserOptions& options) override { browser_->SetOptions(options); }
  void Navigate(const std::string& address) override { browser_->Navigate(address); }
  void Preload(const std::string& address) override { browser_->Preload(address); }
  void ShowPreloaded() override { browser_->ShowPreloaded(); }

 private:
  struct WidgetDestroy {
    void operator()(GtkWidget* widget) const {
      gtk_widget_destroy(widget);
      g_object_unref(widget);
    }
  };
  using OwnedWidget = std::unique_ptr<GtkWidget, WidgetDestroy>;

  // Outlives the browser, whose view it holds.
  OwnedWidget box_;
  std::optional<WebKitShowBrowser> browser_;
};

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
    case GDK_TOUCH_BEGIN:
      return {InputKind::kTouchBegin};
    default:
      return {InputKind::kOther};
  }
}

}  // namespace

TWebFullscreenForm::TWebFullscreenForm(MonitorCover& cover, bool hosted, const TSaverSetting& setting,
                                       const WebsiteData& website_data, const Registry& registry,
                                       RandomGenerator& random, BackgroundMusic& music, const DisplayServices& display)
    : cover_(cover),
      window_(cover.PagesWindow()),
      hosted_(hosted),
      website_data_(website_data),
      saver_state_(window_, display),
      password_(window_),
      Timer1(100, [this] { show_.Timer1Timer(); }),
      MouseTimer(2000, [this] { show_.MouseTimerTimer(); }),
      show_(setting, {*this, Timer1, music, registry, password_, random}) {
  page_box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  browser_area_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(page_box_), browser_area_, TRUE, TRUE, 0);

  StatusBar1 = gtk_event_box_new();
  gtk_widget_set_size_request(StatusBar1, -1, kStatusBarHeight);
  ApplyWidgetCss(StatusBar1, "* { background-color: #d4d0c8; }");
  status_text_ = gtk_label_new("");
  gtk_label_set_ellipsize(GTK_LABEL(status_text_), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(status_text_), 0);
  gtk_widget_set_margin_start(status_text_, 4);
  ApplyWidgetCss(status_text_, "* { color: black; font-size: 9pt; }");
  gtk_container_add(GTK_CONTAINER(StatusBar1), status_text_);
  gtk_widget_set_no_show_all(StatusBar1, TRUE);
  gtk_widget_show(status_text_);
  gtk_box_pack_end(GTK_BOX(page_box_), StatusBar1, FALSE, FALSE, 0);
  cover_.HoldPages(page_box_);
  cover_.OnMonitorsChanged([this] {
    AtCBoundary("following the monitors", OnFailure::kGoOn, [this] {
      show_.MonitorsChanged();
      saver_state_.WindowsChanged();
    });
  });

  g_signal_connect(window_, "show", G_CALLBACK(OnShown), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroyed), this);
  if (hosted_) return;
  gtk_widget_add_events(GTK_WIDGET(window_),
                        GDK_KEY_PRESS_MASK | GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK | GDK_TOUCH_MASK);
  gdk_event_handler_set(&TWebFullscreenForm::FilterEvent, this, nullptr);
  MouseTimer.Start();
}

TWebFullscreenForm::~TWebFullscreenForm() {
  if (!hosted_) gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr, nullptr);
  cover_.OnMonitorsChanged(nullptr);
  g_signal_handlers_disconnect_by_data(window_, this);
}

void TWebFullscreenForm::Run() {
  if (!loop_ended_) gtk_main();
}

void TWebFullscreenForm::Stop() {
  AtCBoundary("stopping the show", OnFailure::kEnd, [this] { show_.Stop(); });
}

// The show may end before the loop has started (inside FormShow, which the
// window's showing runs), when there is no loop to quit yet.
void TWebFullscreenForm::EndLoop() {
  loop_ended_ = true;
  if (gtk_main_level() > 0) gtk_main_quit();
}

void TWebFullscreenForm::Ending() { ExitDeadline::Process().Arm(kEndingBudget); }

void TWebFullscreenForm::SetScreenSaverRunning(bool running) {
  if (!hosted_) saver_state_.SetRunning(running);
}

void TWebFullscreenForm::ShowCursor(bool show) {
  if (!hosted_) saver_state_.ShowCursor(show);
}

void TWebFullscreenForm::FilterEvent(GdkEvent* event, gpointer form) {
  auto* self = static_cast<TWebFullscreenForm*>(form);
  bool handled = false;
  AtCBoundary("the exit rules", OnFailure::kGoOn,
              [&] { handled = self->show_.ApplicationEvents1Message(InputEventOf(event)); });
  if (!handled) gtk_main_do_event(event);
}

// The show starts when the window is first shown. A window that moves to
// another monitor may be hidden and shown again: that starts nothing anew.
void TWebFullscreenForm::OnShown(GtkWidget*, TWebFullscreenForm* form) {
  if (form->shown_) return;
  form->shown_ = true;
  AtCBoundary("starting the show", OnFailure::kGoOn, [form] { form->show_.FormShow(); });
}

// Where a password is set, only the password ends the show.
gboolean TWebFullscreenForm::OnDeleteEvent(GtkWidget*, GdkEvent*, TWebFullscreenForm* form) {
  AtCBoundary("a close request", OnFailure::kGoOn, [form] { form->show_.CloseRequest(); });
  return TRUE;
}

// A host that destroys its window destroys ours with it.
void TWebFullscreenForm::OnDestroyed(GtkWidget*, TWebFullscreenForm* form) {
  AtCBoundary("stopping the show", OnFailure::kEnd, [form] { form->show_.Stop(); });
}

std::unique_ptr<WebBrowser> TWebFullscreenForm::CreateWebBrowser(BrowserEvents& events, bool preload) {
  try {
    return std::make_unique<WebKitShowBrowser>(GTK_BOX(browser_area_), events, website_data_, hosted_, preload);
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<WebBrowser> TWebFullscreenForm::CreateMonitorBrowser(int monitor_id, BrowserEvents& events,
                                                                     bool preload) {
  try {
    return std::make_unique<MonitorBrowser>(cover_, monitor_id, events, website_data_, preload);
  } catch (...) {
    return nullptr;
  }
}

void TWebFullscreenForm::ShowStatusBar(bool visible) { gtk_widget_set_visible(StatusBar1, visible); }

void TWebFullscreenForm::SetStatusText(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(status_text_), text.c_str());
}

// In a host's window nobody could answer a message box: the host holds the
// input, and stops the show when it pleases.
void TWebFullscreenForm::ShowErrorBox(const std::string& text, const std::string& caption) {
  if (!hosted_) ShowMessageBox(text, caption, MessageIcon::kNone, window_);
}

// The ending waits for the user's answer, and has its full budget after it.
void TWebFullscreenForm::ShowInformationBox(const std::string& text) {
  if (hosted_) return;
  ExitDeadline::Process().Hold();
  ShowMessageBox(text, "Information", MessageIcon::kInformation, window_);
  ExitDeadline::Process().Arm(kEndingBudget);
}

void TWebFullscreenForm::CloseMessageBoxes() { websaver::CloseMessageBoxes(); }

}  // namespace websaver
