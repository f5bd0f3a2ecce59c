#include "platform/webkit_browser.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>

namespace websaver {
namespace {

// Runs a signal handler's `body`, returning `fallback` if it throws: no
// exception may unwind through WebKit or GLib.
template <typename Result, typename Body>
Result Guarded(Result fallback, Body body) {
  try {
    return body();
  } catch (const std::exception& error) {
    g_warning("websaver: browser event lost: %s", error.what());
  } catch (...) {
    g_warning("websaver: browser event lost");
  }
  return fallback;
}

template <typename Body>
void Guarded(Body body) {
  Guarded(0, [&] {
    body();
    return 0;
  });
}

// Every network scheme blocked; what is left are local pages.
constexpr char kOfflineRules[] = R"([
  {"trigger": {"url-filter": "^https?:"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^wss?:"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^ftp:"}, "action": {"type": "block"}}
])";

// How long a load may take to begin before the page's process is taken to
// be stuck.
constexpr guint kLoadStartTimeoutMs = 1000;

// How often the process of a page on show is asked whether it still answers.
constexpr guint kResponsivenessCheckMs = 1000;

constexpr char kHiddenScrollBars[] =
    "html { scrollbar-width: none !important; }"
    "::-webkit-scrollbar { display: none !important; width: 0 !important; height: 0 !important; }";
constexpr char kHiddenVideos[] = "video { display: none !important; }";

// A page's request that would show something: closed unanswered when the
// show says so, else left to WebKit.
class PageRequest : public BrowserDialog {
 public:
  explicit PageRequest(std::function<void()> dismiss) : dismiss_(std::move(dismiss)) {}
  void Close() override {
    if (!closed_) dismiss_();
    closed_ = true;
  }
  bool Closed() const { return closed_; }

 private:
  std::function<void()> dismiss_;
  bool closed_ = false;
};

// Reports the request to the show; TRUE when the show closed it.
gboolean ReportRequest(BrowserEvents* events, std::function<void()> dismiss) {
  return Guarded<gboolean>(FALSE, [&] {
    PageRequest request(std::move(dismiss));
    events->DialogRaised(request);
    return request.Closed();
  });
}

gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, BrowserEvents* events) {
  return ReportRequest(events, [dialog] {
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
      case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        break;
      case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        // Unanswered, a page must not keep the show from moving on.
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        break;
      default:
        break;
    }
  });
}

gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, BrowserEvents* events) {
  return ReportRequest(events, [request] { webkit_permission_request_deny(request); });
}

gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, BrowserEvents* events) {
  return ReportRequest(events, [request] { webkit_authentication_request_cancel(request); });
}

gboolean OnFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, BrowserEvents* events) {
  return ReportRequest(events, [request] { webkit_file_chooser_request_cancel(request); });
}

gboolean OnColorChooser(WebKitWebView*, WebKitColorChooserRequest* request, BrowserEvents* events) {
  return ReportRequest(events, [request] { webkit_color_chooser_request_cancel(request); });
}

gboolean OnPrint(WebKitWebView*, WebKitPrintOperation*, BrowserEvents* events) {
  return ReportRequest(events, [] {});
}

gboolean OnNotification(WebKitWebView*, WebKitNotification* notification, BrowserEvents* events) {
  return ReportRequest(events, [notification] { webkit_notification_close(notification); });
}

gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, BrowserEvents* events) {
  return ReportRequest(events, [] {});
}

// Black while the view holds no page; a page's own document gets WebKit's
// white where it paints no background.
void SetBackgroundForPage(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  const bool empty = !uri || g_str_equal(uri, "about:blank");
  const GdkRGBA colour = empty ? GdkRGBA{0, 0, 0, 1} : GdkRGBA{1, 1, 1, 1};
  webkit_web_view_set_background_color(view, &colour);
}

bool IsAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  char* disposition = nullptr;
  GHashTable* parameters = nullptr;
  if (!headers || !soup_message_headers_get_content_disposition(headers, &disposition, &parameters)) return false;
  const bool attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  if (parameters) g_hash_table_destroy(parameters);
  return attachment;
}

// A response WebKit would save rather than show is ignored: the navigation
// then ends at once and counts as complete, and the page before it stays.
gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (webkit_response_policy_decision_is_mime_type_supported(response_decision) &&
      !IsAttachment(webkit_response_policy_decision_get_response(response_decision))) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

struct WebKitBrowser::FilterCompilation {
  // Null once nobody waits for the result any more.
  WebKitBrowser* browser;
  ObjectPtr<GCancellable> cancellable{g_cancellable_new()};
};

struct WebKitBrowser::Question {
  // Null once nobody waits for the answer any more.
  WebKitBrowser* browser;
};

WebKitBrowser::WebKitBrowser(GtkBox* box, BrowserEvents& events, const WebsiteData& data, bool in_host)
    : events_(events), content_(webkit_user_content_manager_new()), settings_(webkit_settings_new()) {
  webkit_settings_set_enable_page_cache(settings_.get(), FALSE);
  if (in_host) webkit_settings_set_enable_fullscreen(settings_.get(), FALSE);
  // Kept alive by us too: a host may destroy the window, and the view in it,
  // before the browser goes.
  view_.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", data.Context(),
                                                             "user-content-manager", content_.get(), "settings",
                                                             settings_.get(), nullptr))));
  WebKitWebView* view = view_.get();
  SetBackgroundForPage(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view, "mouse-target-changed", G_CALLBACK(OnMouseTargetChanged), this);
  g_signal_connect(view, "notify::title", G_CALLBACK(OnTitleChanged), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnProcessEnded), this);
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(OnResponsiveChanged), this);
  ConnectDialogsAndPopups(view);
  gtk_box_pack_start(box, GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  SetOptions(options_);
  // Starts WebKit's helper processes (which takes a while, and blocks) just
  // after the show has started, while it waits for its first tick, rather
  // than on the first page.
  warm_up_ = g_idle_add(&WebKitBrowser::OnWarmUp, this);
  responsiveness_check_ = g_timeout_add(kResponsivenessCheckMs, &WebKitBrowser::OnResponsivenessCheck, this);
}

gboolean WebKitBrowser::OnWarmUp(gpointer data) {
  auto* self = static_cast<WebKitBrowser*>(data);
  self->warm_up_ = 0;
  self->warming_up_ = true;
  webkit_web_view_load_uri(self->view_.get(), "about:blank");
  return G_SOURCE_REMOVE;
}

WebKitBrowser::~WebKitBrowser() {
  if (warm_up_ != 0) g_source_remove(warm_up_);
  if (watchdog_ != 0) g_source_remove(watchdog_);
  g_source_remove(responsiveness_check_);
  ForgetQuestion();
  AbandonFilterCompilation();
  // Destroying a window removes it from the list.
  while (!popups_.empty()) gtk_widget_destroy(popups_.front());
  gtk_widget_destroy(GTK_WIDGET(view_.get()));
}

void WebKitBrowser::SetOptions(const BrowserOptions& options) {
  options_ = options;
  const std::uint32_t download = options.DownloadOptions;
  const bool videos = download & DLCTL_VIDEOS;
  const bool sounds = download & DLCTL_BGSOUNDS;
  WebKitSettings* settings = settings_.get();
  webkit_settings_set_auto_load_images(settings, (download & DLCTL_DLIMAGES) != 0);
  webkit_settings_set_enable_javascript(settings, (download & DLCTL_NO_SCRIPTS) == 0);
  webkit_settings_set_enable_media(settings, videos || sounds);
  webkit_settings_set_media_playback_requires_user_gesture(settings, !videos);
  webkit_web_view_set_is_muted(view_.get(), !sounds);
  ApplyStyleSheets();
  SetOffline(options.Offline || (download & (DLCTL_OFFLINE | DLCTL_FORCEOFFLINE)) != 0);
}

void WebKitBrowser::ApplyStyleSheets() {
  webkit_user_content_manager_remove_all_style_sheets(content_.get());
  std::string css;
  if (options_.UserInterfaceOptions & DOCHOSTUIFLAG_SCROLL_NO) css += kHiddenScrollBars;
  if (!(options_.DownloadOptions & DLCTL_VIDEOS)) css += kHiddenVideos;
  if (css.empty()) return;
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content_.get(), sheet);
  webkit_user_style_sheet_unref(sheet);
}

void WebKitBrowser::SetOffline(bool offline) {
  if (offline && !offline_filter_ && !filter_compilation_) {
    CompileOfflineFilter();
  } else if (!offline) {
    AbandonFilterCompilation();
    if (offline_filter_) webkit_user_content_manager_remove_filter(content_.get(), offline_filter_.get());
    offline_filter_.reset();
    StartRequestedLoad();
  }
}

// Compiling takes a moment: waiting for it in a loop of our own would let
// the show's own events (a key that ends it) run inside this call.
void WebKitBrowser::CompileOfflineFilter() {
  char* folder = g_build_filename(g_get_user_cache_dir(), "websaver", "content-filters", nullptr);
  ObjectPtr<WebKitUserContentFilterStore> store(webkit_user_content_filter_store_new(folder));
  g_free(folder);
  GBytes* rules = g_bytes_new_static(kOfflineRules, sizeof kOfflineRules - 1);
  filter_compilation_ = new FilterCompilation{this};
  webkit_user_content_filter_store_save(store.get(), "offline", rules, filter_compilation_->cancellable.get(),
                                        &WebKitBrowser::OnOfflineFilterCompiled, filter_compilation_);
  g_bytes_unref(rules);
}

void WebKitBrowser::AbandonFilterCompilation() {
  if (!filter_compilation_) return;
  filter_compilation_->browser = nullptr;
  g_cancellable_cancel(filter_compilation_->cancellable.get());
  filter_compilation_ = nullptr;
}

void WebKitBrowser::OnOfflineFilterCompiled(GObject* store, GAsyncResult* result, gpointer data) {
  std::unique_ptr<FilterCompilation> compilation(static_cast<FilterCompilation*>(data));
  GError* error = nullptr;
  FilterPtr filter(
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error));
  WebKitBrowser* self = compilation->browser;
  if (self) {
    Guarded([&] {
      self->filter_compilation_ = nullptr;
      if (filter) {
        self->offline_filter_ = std::move(filter);
        webkit_user_content_manager_add_filter(self->content_.get(), self->offline_filter_.get());
      } else {
        g_warning("websaver: cannot block network loads: %s", error ? error->message : "no filter");
      }
      self->StartRequestedLoad();
    });
  }
  if (error) g_error_free(error);
}

void WebKitBrowser::Navigate(const std::string& address) {
  requested_address_ = address;
  reloaded_at_ = 0;
  load_waiting_ = true;
  StartRequestedLoad();
}

void WebKitBrowser::StartRequestedLoad() {
  // The page follows the warm-up load, which must not pass for its end, and
  // the offline filter, which must be in force before it.
  if (!load_waiting_ || warming_up_ || filter_compilation_) return;
  // A warm-up not begun yet is not needed any more.
  if (warm_up_ != 0) g_source_remove(warm_up_);
  warm_up_ = 0;
  load_waiting_ = false;
  if (watchdog_ == 0) watchdog_ = g_timeout_add(kLoadStartTimeoutMs, &WebKitBrowser::OnLoadNotStarted, this);
  webkit_web_view_load_uri(view_.get(), requested_address_.c_str());
}

gboolean WebKitBrowser::OnLoadNotStarted(gpointer data) {
  auto* self = static_cast<WebKitBrowser*>(data);
  // A process still starting up has had no chance to begin yet.
  if (!self->process_has_loaded_) return G_SOURCE_CONTINUE;
  self->process_has_loaded_ = false;
  webkit_web_view_terminate_web_process(self->view_.get());
  webkit_web_view_load_uri(self->view_.get(), self->requested_address_.c_str());
  return G_SOURCE_CONTINUE;
}

void WebKitBrowser::ConnectDialogsAndPopups(WebKitWebView* view) {
  BrowserEvents* events = &events_;
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), events);
  g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), events);
  g_signal_connect(view, "authenticate", G_CALLBACK(OnAuthenticate), events);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(OnFileChooser), events);
  g_signal_connect(view, "run-color-chooser", G_CALLBACK(OnColorChooser), events);
  g_signal_connect(view, "print", G_CALLBACK(OnPrint), events);
  g_signal_connect(view, "show-notification", G_CALLBACK(OnNotification), events);
  g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), events);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), this);
}

GtkWidget* WebKitBrowser::OnCreate(WebKitWebView* view, WebKitNavigationAction*, WebKitBrowser* self) {
  return Guarded<GtkWidget*>(nullptr, [&]() -> GtkWidget* {
    if (self->events_.NewWindowRequested()) return nullptr;
    if (self->popups_.size() >= kMostPopups) self->CloseOldestPopup(view);
    // The page's new window: a window of its own, outside the show, with the
    // show's settings and rules.
    GtkWidget* popup = webkit_web_view_new_with_related_view(view);
    self->ConnectDialogsAndPopups(WEBKIT_WEB_VIEW(popup));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), popup);
    self->popups_.push_back(window);
    g_signal_connect(window, "destroy", G_CALLBACK(OnPopupDestroyed), self);
    g_signal_connect_swapped(popup, "ready-to-show", G_CALLBACK(gtk_widget_show_all), window);
    g_signal_connect_swapped(popup, "close", G_CALLBACK(gtk_widget_destroy), window);
    return popup;
  });
}

// The window of the view that asks stays: WebKit still works with that view
// once the request is answered.
void WebKitBrowser::CloseOldestPopup(WebKitWebView* asking) {
  GtkWidget* asking_window = gtk_widget_get_toplevel(GTK_WIDGET(asking));
  auto oldest = std::find_if(popups_.begin(), popups_.end(), [&](GtkWidget* window) { return window != asking_window; });
  if (oldest != popups_.end()) gtk_widget_destroy(*oldest);
}

void WebKitBrowser::OnPopupDestroyed(GtkWidget* window, WebKitBrowser* self) {
  std::erase(self->popups_, window);
}

void WebKitBrowser::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebKitBrowser* self) {
  Guarded([&] {
    self->process_has_loaded_ = true;
    if (event == WEBKIT_LOAD_COMMITTED) {
      SetBackgroundForPage(view);
    } else if (event == WEBKIT_LOAD_STARTED) {
      if (self->watchdog_ != 0) g_source_remove(self->watchdog_);
      self->watchdog_ = 0;
      self->cancelled_load_pending_ = false;
      self->page_shown_ = false;
      self->ForgetQuestion();
    } else if (event == WEBKIT_LOAD_FINISHED) {
      if (self->warming_up_) {
        self->warming_up_ = false;
        self->StartRequestedLoad();
        return;
      }
      if (self->cancelled_load_pending_) {
        self->cancelled_load_pending_ = false;
        return;
      }
      self->page_shown_ = true;
      self->events_.PageLoaded();
    }
  });
}

gboolean WebKitBrowser::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError* error, WebKitBrowser* self) {
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    self->cancelled_load_pending_ = true;
  }
  // Anything else shows WebKit's own error page, which completes as a page;
  // a load stopped by a page or by the download rule completes at once.
  return FALSE;
}

void WebKitBrowser::OnMouseTargetChanged(WebKitWebView*, WebKitHitTestResult* hit, guint, WebKitBrowser* self) {
  Guarded([&] {
    const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : "";
    if (self->hovered_link_ == link) return;
    self->hovered_link_ = link;
    self->events_.StatusTextChanged(self->hovered_link_);
  });
}

void WebKitBrowser::OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason, WebKitBrowser* self) {
  Guarded([&] {
    self->process_has_loaded_ = false;
    self->page_shown_ = false;
    self->unresponsive_since_ = 0;
    self->ForgetQuestion();
    // A warm-up cut short ends here; the next request brings a new process.
    if (self->warming_up_) {
      self->warming_up_ = false;
      self->StartRequestedLoad();
      return;
    }
    // Ended here, by whoever goes on from there.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    self->RecoverPage(g_get_monotonic_time());
  });
}

void WebKitBrowser::RecoverPage(gint64 failed_at) {
  page_shown_ = false;
  // Nothing to load again: nothing asked for yet, or the request is still
  // to be loaded, in a new process anyway.
  if (requested_address_.empty() || load_waiting_) return;
  if (reloaded_at_ != 0 && failed_at - reloaded_at_ < kRepeatedEndWindowMs * 1000) {
    reloaded_at_ = 0;
    events_.PageGivenUp();
    return;
  }
  reloaded_at_ = g_get_monotonic_time();
  load_waiting_ = true;
  StartRequestedLoad();
}

void WebKitBrowser::OnResponsiveChanged(WebKitWebView* view, GParamSpec*, WebKitBrowser* self) {
  Guarded([&] {
    if (webkit_web_view_get_is_web_process_responsive(view)) {
      self->unresponsive_since_ = 0;
    } else if (self->unresponsive_since_ == 0) {
      self->unresponsive_since_ = g_get_monotonic_time();
    }
  });
}

gboolean WebKitBrowser::OnResponsivenessCheck(gpointer data) {
  auto* self = static_cast<WebKitBrowser*>(data);
  Guarded([&] {
    if (!self->page_shown_) return;
    const gint64 now = g_get_monotonic_time();
    const gint64 limit = kUnansweredLimitMs * 1000;
    // When it stopped answering, or 0 while it still may.
    gint64 stopped_at = 0;
    if (self->question_ && now - self->asked_at_ >= limit) {
      stopped_at = self->asked_at_;
    } else if (self->unresponsive_since_ != 0 && now - self->unresponsive_since_ >= limit) {
      stopped_at = self->unresponsive_since_;
    }
    if (stopped_at == 0) {
      if (!self->question_) self->AskProcess();
      return;
    }
    webkit_web_view_terminate_web_process(self->view_.get());
    self->ForgetQuestion();
    self->unresponsive_since_ = 0;
    self->RecoverPage(stopped_at);
  });
  return G_SOURCE_CONTINUE;
}

// Whether copying is possible now: the page's process answers at once, no
// script of the page runs for it, and nothing on screen changes.
void WebKitBrowser::AskProcess() {
  question_ = new Question{this};
  asked_at_ = g_get_monotonic_time();
  webkit_web_view_can_execute_editing_command(view_.get(), WEBKIT_EDITING_COMMAND_COPY, nullptr,
                                              &WebKitBrowser::OnProcessAnswered, question_);
}

void WebKitBrowser::OnProcessAnswered(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Question> question(static_cast<Question*>(data));
  // An answer or an error (the process ended): either way it is over.
  GError* error = nullptr;
  webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (error) g_error_free(error);
  if (question->browser) question->browser->question_ = nullptr;
}

void WebKitBrowser::ForgetQuestion() {
  if (!question_) return;
  question_->browser = nullptr;
  question_ = nullptr;
}

void WebKitBrowser::OnTitleChanged(WebKitWebView* view, GParamSpec*, WebKitBrowser* self) {
  Guarded([&] {
    const char* title = webkit_web_view_get_title(view);
    self->events_.StatusTextChanged(title ? title : "");
  });
}

}  // namespace websaver
