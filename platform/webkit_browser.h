// The show's browser on Linux: a WebKitGTK web view in place of the
// Windows web browser control.
//
// The download-control and host user-interface flags are carried onto
// WebKit as follows:
//   images           -> the "auto-load-images" setting
//   scripts          -> JavaScript on or off
//   background sound -> off: the page is muted
//   videos           -> off: video elements are hidden and nothing plays by
//                       itself (with sound off too, media is off entirely)
//   offline          -> a content filter blocks every network load;
//                       file:, data: and about: pages still show
//   no scroll bars   -> a user style sheet hides them
//   silent           -> every dialog, login, permission, file or print
//                       request of a page is reported as a dialog, which
//                       the show closes unanswered
//   no applets, no ActiveX, no 3-D border: WebKit has none of them.
// Loads are kept in memory only (an ephemeral context): a screensaver
// leaves no cookies or cache behind.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "show/web_browser.h"

namespace websaver {

class WebKitBrowser : public WebBrowser {
 public:
  // Makes the web view and packs it to fill `box`. In a screensaver host's
  // window (`in_host`) no page may go full-screen: WebKit then asks the
  // session to hold off idleness, which makes some hosts show the desktop.
  WebKitBrowser(GtkBox* box, BrowserEvents& events, bool in_host);
  // Destroys the view and any window a page opened.
  ~WebKitBrowser() override;
  WebKitBrowser(const WebKitBrowser&) = delete;
  WebKitBrowser& operator=(const WebKitBrowser&) = delete;

  BrowserOptions Options() const override { return options_; }
  void SetOptions(const BrowserOptions& options) override;
  void Navigate(const std::string& address) override;

  GtkWidget* View() const { return GTK_WIDGET(view_); }

 private:
  void ApplyStyleSheets();
  void LoadRequestedAddress();
  void SetOffline(bool offline);
  // Connects what every view of this browser reports, pop-ups included.
  void ConnectDialogsAndPopups(WebKitWebView* view);
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, WebKitBrowser* self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebKitBrowser* self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, char* uri, GError* error,
                               WebKitBrowser* self);
  static void OnMouseTargetChanged(WebKitWebView* view, WebKitHitTestResult* hit, guint modifiers, WebKitBrowser* self);
  static void OnTitleChanged(WebKitWebView* view, GParamSpec* property, WebKitBrowser* self);
  static void OnProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, WebKitBrowser* self);
  // A page that keeps its process busy (a script that never returns, or
  // one that raises dialog after dialog) keeps every later page from even
  // beginning to load: then its process is ended, and the page asked for
  // last loads in a fresh one.
  static gboolean OnLoadNotStarted(gpointer self);
  static gboolean OnWarmUp(gpointer self);

  BrowserEvents& events_;
  BrowserOptions options_;
  WebKitUserContentManager* content_;
  WebKitSettings* settings_;
  WebKitWebView* view_;
  WebKitUserContentFilter* offline_filter_ = nullptr;
  // Pop-up windows still open; destroyed with the browser.
  GList* popups_ = nullptr;
  std::string hovered_link_;
  std::string requested_address_;
  // Armed by a request until its load begins.
  guint watchdog_ = 0;
  // The first load, of an empty page: waiting to begin, or under way.
  guint warm_up_ = 0;
  bool warming_up_ = false;
  // Whether the page process in use has begun any load yet.
  bool process_has_loaded_ = false;
  // A load cut short by the next request still reports its end; that end
  // is not the new page's.
  bool cancelled_load_pending_ = false;
};

}  // namespace websaver
