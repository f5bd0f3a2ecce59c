// The show's browser on Linux: a WebKitGTK web view in place of the
// Windows web browser control. Everything here runs on the main thread.
//
// The download-control and host user-interface flags are carried onto
// WebKit as follows:
//   images           -> the "auto-load-images" setting
//   scripts          -> JavaScript on or off
//   background sound -> off: the page is muted
//   videos           -> off: video elements are hidden and nothing plays by
//                       itself (with sound off too, media is off entirely)
//   offline          -> a content filter blocks every network load;
//                       file:, data: and about: pages still show. It is
//                       compiled in the background: pages asked for
//                       meanwhile load once it is in force (online, with a
//                       warning, if it cannot be compiled)
//   no scroll bars   -> a user style sheet hides them
//   silent           -> every dialog, login, permission, file or print
//                       request of a page is reported as a dialog, which
//                       the show closes unanswered
//   no applets, no ActiveX, no 3-D border: WebKit has none of them.
// Unlike the Windows control, it never saves a file: every download a page
// starts is cancelled before it has a destination, and a response that
// would be saved rather than shown (an attachment, a type WebKit cannot
// show) is ignored: its navigation ends at once and counts as complete,
// with the page before it left on screen.
// A page may keep at most kMostPopups windows of its own open (when the show
// allows new windows at all); opening one more closes the oldest.
// The page's process may end (a crash, the memory limit of
// platform/website_data.h, anyone's kill) or stop answering (a script that
// never returns): then it is ended, and the page asked for last is loaded
// again in a fresh one at once. A process that does not answer for
// kUnansweredLimitMs while its page is shown counts as stopped; so does one
// WebKit finds unresponsive for as long. A page whose process ends or stops
// again within kRepeatedEndWindowMs of being loaded again is given up
// (BrowserEvents::PageGivenUp) and stays as it is until the next request.
// Pages load with the saver's website data (platform/website_data.h), so
// the sign-ins made in the sign-in window hold in the show; that window's
// page is a WebKitBrowser too. The show's browser (platform/
// webkit_show_browser.h) is made of one or two.
// An empty page (about:blank, and the view before its first page) shows
// black, as the show's window does; a page that paints no background of
// its own shows on the white WebKit gives it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "platform/website_data.h"
#include "show/web_browser.h"

namespace websaver {

inline constexpr std::size_t kMostPopups = 3;
inline constexpr gint64 kUnansweredLimitMs = 5000;
inline constexpr gint64 kRepeatedEndWindowMs = 5000;

class WebKitBrowser {
 public:
  // Makes the web view, with `data`, which must outlive the browser, and
  // packs it to fill `box`. In a screensaver host's window (`in_host`) no
  // page may go full-screen: WebKit then asks the session to hold off
  // idleness, which makes some hosts show the desktop. Never waits and never
  // runs the main loop.
  WebKitBrowser(GtkBox* box, BrowserEvents& events, const WebsiteData& data, bool in_host);
  // Destroys the view and any window a page opened. A filter compilation
  // under way is given up: its end, when it comes, touches nothing here.
  ~WebKitBrowser();
  WebKitBrowser(const WebKitBrowser&) = delete;
  WebKitBrowser& operator=(const WebKitBrowser&) = delete;

  BrowserOptions Options() const { return options_; }
  // Takes effect at once, but for the offline filter (see above). Never
  // waits and never runs the main loop.
  void SetOptions(const BrowserOptions& options);
  // Loads `address` now, or once the first empty page and the offline
  // filter are ready; a later request replaces one still waiting.
  void Navigate(const std::string& address);

  // The page's view, for a window built around it to go back and reload, and
  // to follow its address. It goes with the browser.
  WebKitWebView* View() const { return view_.get(); }

 private:
  struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
  };
  template <typename T>
  using ObjectPtr = std::unique_ptr<T, ObjectUnref>;
  struct FilterUnref {
    void operator()(WebKitUserContentFilter* filter) const { webkit_user_content_filter_unref(filter); }
  };
  using FilterPtr = std::unique_ptr<WebKitUserContentFilter, FilterUnref>;
  // A compilation of the offline filter; it lives until WebKit reports the
  // end, which may come after the browser is gone.
  struct FilterCompilation;
  // A question put to the page's process; it lives until WebKit reports
  // the answer (or the process's end), which may come after the browser is
  // gone.
  struct Question;

  void ApplyStyleSheets();
  // Starts the page asked for last, unless the warm-up or the offline
  // filter is still to come.
  void StartRequestedLoad();
  void SetOffline(bool offline);
  void CompileOfflineFilter();
  void AbandonFilterCompilation();
  static void OnOfflineFilterCompiled(GObject* store, GAsyncResult* result, gpointer compilation);
  // Connects what every view of this browser reports, pop-ups included.
  void ConnectDialogsAndPopups(WebKitWebView* view);
  // Closes the oldest pop-up but the one holding `asking`.
  void CloseOldestPopup(WebKitWebView* asking);
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, WebKitBrowser* self);
  static void OnPopupDestroyed(GtkWidget* window, WebKitBrowser* self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebKitBrowser* self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, char* uri, GError* error,
                               WebKitBrowser* self);
  static void OnMouseTargetChanged(WebKitWebView* view, WebKitHitTestResult* hit, guint modifiers, WebKitBrowser* self);
  static void OnTitleChanged(WebKitWebView* view, GParamSpec* property, WebKitBrowser* self);
  static void OnProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, WebKitBrowser* self);
  static void OnResponsiveChanged(WebKitWebView* view, GParamSpec* property, WebKitBrowser* self);
  // The page's process ended or stopped answering at `failed_at` (monotonic
  // microseconds): the page is loaded again, or given up.
  void RecoverPage(gint64 failed_at);
  // Every second while the page is shown, the process is asked a question
  // it answers at once unless its page keeps it busy; one left unanswered,
  // or WebKit's finding it unresponsive, for too long ends the process.
  static gboolean OnResponsivenessCheck(gpointer self);
  void AskProcess();
  static void OnProcessAnswered(GObject* view, GAsyncResult* result, gpointer question);
  void ForgetQuestion();
  // A page that keeps its process busy (a script that never returns, or
  // one that raises dialog after dialog) keeps every later page from even
  // beginning to load: then its process is ended, and the page asked for
  // last loads in a fresh one.
  static gboolean OnLoadNotStarted(gpointer self);
  static gboolean OnWarmUp(gpointer self);

  BrowserEvents& events_;
  BrowserOptions options_;
  ObjectPtr<WebKitUserContentManager> content_;
  ObjectPtr<WebKitSettings> settings_;
  ObjectPtr<WebKitWebView> view_;
  FilterPtr offline_filter_;
  // The offline filter's compilation under way, if any.
  FilterCompilation* filter_compilation_ = nullptr;
  // Pop-up windows still open, oldest first; destroyed with the browser.
  std::deque<GtkWidget*> popups_;
  std::string hovered_link_;
  std::string requested_address_;
  // Whether the request has yet to be loaded.
  bool load_waiting_ = false;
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
  // Whether the page asked for last has loaded: its display time runs.
  bool page_shown_ = false;
  // When the page was loaded again after its process ended (monotonic
  // microseconds); 0 when it was not since it was asked for.
  gint64 reloaded_at_ = 0;
  guint responsiveness_check_ = 0;
  // The question put to the process, while it is unanswered, and when it
  // was put.
  Question* question_ = nullptr;
  gint64 asked_at_ = 0;
  // Since when WebKit finds the process unresponsive; 0 while it does not.
  gint64 unresponsive_since_ = 0;
};

}  // namespace websaver
