#include "platform/webkit_browser.h"

#include <functional>
#include <string>

namespace websaver {
namespace {

// Every network scheme blocked; what is left are local pages.
constexpr char kOfflineRules[] = R"([
  {"trigger": {"url-filter": "^https?:"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^wss?:"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^ftp:"}, "action": {"type": "block"}}
])";

// How long a load may take to begin before the page's process is taken to
// be stuck.
constexpr guint kLoadStartTimeoutMs = 1000;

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
  PageRequest request(std::move(dismiss));
  events->IE1ShowDialog(request);
  return request.Closed();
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

// One context for the whole run, in memory only.
WebKitWebContext* SharedContext() {
  static WebKitWebContext* context = [] {
    WebKitWebContext* made = webkit_web_context_new_ephemeral();
    // Pages are shown once each in turn: keep as little as possible.
    webkit_web_context_set_cache_model(made, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return made;
  }();
  return context;
}

// Compiles the offline rules, waiting for the result: loads must not start
// before they are in force. nullptr when they cannot be compiled.
WebKitUserContentFilter* CompileOfflineFilter() {
  char* folder = g_build_filename(g_get_user_cache_dir(), "websaver", "content-filters", nullptr);
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder);
  g_free(folder);
  struct Compilation {
    bool done = false;
    WebKitUserContentFilter* filter = nullptr;
  } compilation;
  GBytes* rules = g_bytes_new_static(kOfflineRules, sizeof kOfflineRules - 1);
  webkit_user_content_filter_store_save(
      store, "offline", rules, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* compilation = static_cast<Compilation*>(data);
        GError* error = nullptr;
        compilation->filter =
            webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result, &error);
        if (error) {
          g_warning("websaver: cannot block network loads: %s", error->message);
          g_error_free(error);
        }
        compilation->done = true;
      },
      &compilation);
  while (!compilation.done) g_main_context_iteration(nullptr, TRUE);
  g_bytes_unref(rules);
  g_object_unref(store);
  return compilation.filter;
}

}  // namespace

WebKitBrowser::WebKitBrowser(GtkBox* box, BrowserEvents& events, bool in_host)
    : events_(events), content_(webkit_user_content_manager_new()), settings_(webkit_settings_new()) {
  webkit_settings_set_enable_page_cache(settings_, FALSE);
  if (in_host) webkit_settings_set_enable_fullscreen(settings_, FALSE);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedContext(), "user-content-manager",
                                       content_, "settings", settings_, nullptr));
  // Kept alive by us too: a host may destroy the window, and the view in it,
  // before the browser goes.
  g_object_ref_sink(view_);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(OnMouseTargetChanged), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(OnTitleChanged), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessEnded), this);
  ConnectDialogsAndPopups(view_);
  gtk_box_pack_start(box, GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_widget_show(GTK_WIDGET(view_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  SetOptions(options_);
  // Starts WebKit's helper processes (which takes a while, and blocks) just
  // after the show has started, while it waits for its first tick, rather
  // than on the first page.
  warm_up_ = g_idle_add(&WebKitBrowser::OnWarmUp, this);
}

gboolean WebKitBrowser::OnWarmUp(gpointer data) {
  auto* self = static_cast<WebKitBrowser*>(data);
  self->warm_up_ = 0;
  self->warming_up_ = true;
  webkit_web_view_load_uri(self->view_, "about:blank");
  return G_SOURCE_REMOVE;
}

WebKitBrowser::~WebKitBrowser() {
  if (warm_up_ != 0) g_source_remove(warm_up_);
  if (watchdog_ != 0) g_source_remove(watchdog_);
  // Destroying a window removes it from the list.
  while (popups_) gtk_widget_destroy(GTK_WIDGET(popups_->data));
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
  if (offline_filter_) webkit_user_content_filter_unref(offline_filter_);
  g_object_unref(settings_);
  g_object_unref(content_);
}

void WebKitBrowser::SetOptions(const BrowserOptions& options) {
  options_ = options;
  const std::uint32_t download = options.DownloadOptions;
  const bool videos = download & DLCTL_VIDEOS;
  const bool sounds = download & DLCTL_BGSOUNDS;
  webkit_settings_set_auto_load_images(settings_, (download & DLCTL_DLIMAGES) != 0);
  webkit_settings_set_enable_javascript(settings_, (download & DLCTL_NO_SCRIPTS) == 0);
  webkit_settings_set_enable_media(settings_, videos || sounds);
  webkit_settings_set_media_playback_requires_user_gesture(settings_, !videos);
  webkit_web_view_set_is_muted(view_, !sounds);
  ApplyStyleSheets();
  SetOffline(options.Offline || (download & (DLCTL_OFFLINE | DLCTL_FORCEOFFLINE)) != 0);
}

void WebKitBrowser::ApplyStyleSheets() {
  webkit_user_content_manager_remove_all_style_sheets(content_);
  std::string css;
  if (options_.UserInterfaceOptions & DOCHOSTUIFLAG_SCROLL_NO) css += kHiddenScrollBars;
  if (!(options_.DownloadOptions & DLCTL_VIDEOS)) css += kHiddenVideos;
  if (css.empty()) return;
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content_, sheet);
  webkit_user_style_sheet_unref(sheet);
}

void WebKitBrowser::SetOffline(bool offline) {
  if (offline && !offline_filter_) {
    offline_filter_ = CompileOfflineFilter();
    if (offline_filter_) webkit_user_content_manager_add_filter(content_, offline_filter_);
  } else if (!offline && offline_filter_) {
    webkit_user_content_manager_remove_filter(content_, offline_filter_);
    webkit_user_content_filter_unref(offline_filter_);
    offline_filter_ = nullptr;
  }
}

void WebKitBrowser::Navigate(const std::string& address) {
  requested_address_ = address;
  // The page follows the warm-up load, which must not pass for its end; a
  // warm-up not begun yet is not needed any more.
  if (warming_up_) return;
  if (warm_up_ != 0) g_source_remove(warm_up_);
  warm_up_ = 0;
  LoadRequestedAddress();
}

void WebKitBrowser::LoadRequestedAddress() {
  if (watchdog_ == 0) watchdog_ = g_timeout_add(kLoadStartTimeoutMs, &WebKitBrowser::OnLoadNotStarted, this);
  webkit_web_view_load_uri(view_, requested_address_.c_str());
}

gboolean WebKitBrowser::OnLoadNotStarted(gpointer data) {
  auto* self = static_cast<WebKitBrowser*>(data);
  // A process still starting up has had no chance to begin yet.
  if (!self->process_has_loaded_) return G_SOURCE_CONTINUE;
  self->process_has_loaded_ = false;
  webkit_web_view_terminate_web_process(self->view_);
  webkit_web_view_load_uri(self->view_, self->requested_address_.c_str());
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
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), this);
}

GtkWidget* WebKitBrowser::OnCreate(WebKitWebView* view, WebKitNavigationAction*, WebKitBrowser* self) {
  if (self->events_.IE1NewWindow2()) return nullptr;
  // The page's new window: a window of its own, outside the show, with the
  // show's settings and rules.
  GtkWidget* popup = webkit_web_view_new_with_related_view(view);
  self->ConnectDialogsAndPopups(WEBKIT_WEB_VIEW(popup));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), popup);
  self->popups_ = g_list_prepend(self->popups_, window);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget* destroyed, WebKitBrowser* owner) {
                     owner->popups_ = g_list_remove(owner->popups_, destroyed);
                   }),
                   self);
  g_signal_connect_swapped(popup, "ready-to-show", G_CALLBACK(gtk_widget_show_all), window);
  g_signal_connect_swapped(popup, "close", G_CALLBACK(gtk_widget_destroy), window);
  return popup;
}

void WebKitBrowser::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, WebKitBrowser* self) {
  self->process_has_loaded_ = true;
  if (event == WEBKIT_LOAD_STARTED) {
    if (self->watchdog_ != 0) g_source_remove(self->watchdog_);
    self->watchdog_ = 0;
    self->cancelled_load_pending_ = false;
  } else if (event == WEBKIT_LOAD_FINISHED) {
    if (self->warming_up_) {
      self->warming_up_ = false;
      if (!self->requested_address_.empty()) self->LoadRequestedAddress();
      return;
    }
    if (self->cancelled_load_pending_) {
      self->cancelled_load_pending_ = false;
      return;
    }
    self->events_.IE1DocumentComplete();
  }
}

gboolean WebKitBrowser::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError* error, WebKitBrowser* self) {
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    self->cancelled_load_pending_ = true;
  }
  // Anything else shows WebKit's own error page, which completes as a page.
  return FALSE;
}

void WebKitBrowser::OnMouseTargetChanged(WebKitWebView*, WebKitHitTestResult* hit, guint, WebKitBrowser* self) {
  const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : "";
  if (self->hovered_link_ == link) return;
  self->hovered_link_ = link;
  self->events_.IE1StatusTextChange(self->hovered_link_);
}

void WebKitBrowser::OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, WebKitBrowser* self) {
  // A warm-up cut short ends here; the next request brings a new process.
  self->process_has_loaded_ = false;
  if (!self->warming_up_) return;
  self->warming_up_ = false;
  if (!self->requested_address_.empty()) self->LoadRequestedAddress();
}

void WebKitBrowser::OnTitleChanged(WebKitWebView* view, GParamSpec*, WebKitBrowser* self) {
  const char* title = webkit_web_view_get_title(view);
  self->events_.IE1StatusTextChange(title ? title : "");
}

}  // namespace websaver
