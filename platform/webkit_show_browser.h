// The show's browser on Linux (WebBrowser): one WebKitBrowser, or, made for
// preloading, two stacked in the same place. Everything here runs on the
// main thread.
//
// Stacked, both web views are mapped and the same size, each on black, the
// page on screen above the one out of sight, so that WebKit takes the one below for a page
// on screen too: its scripts, timers and painting run as they would there.
// ShowPreloaded raises the page below above the other, so the next frame
// drawn shows it where the other was; the page it covers then loads
// about:blank (black) before anything else is loaded there, so nothing of
// it runs on out of sight. A Preload made meanwhile waits for that.
//
// Both pages share the options, rules and guards of WebKitBrowser. What
// they report goes to the show's BrowserEvents: a document's end as
// PageLoaded from the page on screen and as PreloadedPageLoaded from the
// other (never that of the about:blank); a page given up likewise, as
// PageGivenUp or PreloadedPageGivenUp; new windows and dialogs from either; the status text from
// the page on screen only, and the title of the page put on screen when it
// is put there. The keyboard goes with the
// page on screen when the page before had it.
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <memory>
#include <string>

#include "platform/website_data.h"
#include "show/web_browser.h"

namespace websaver {

class WebKitShowBrowser : public WebBrowser {
 public:
  // Makes the page, or with `preload` the two pages, to fill `box`, with
  // `data`, which must outlive the browser; `in_host` as WebKitBrowser.
  // Never waits and never runs the main loop.
  WebKitShowBrowser(GtkBox* box, BrowserEvents& events, const WebsiteData& data, bool in_host, bool preload);
  // The pages go first, then the overlay that holds them.
  ~WebKitShowBrowser() override;
  WebKitShowBrowser(const WebKitShowBrowser&) = delete;
  WebKitShowBrowser& operator=(const WebKitShowBrowser&) = delete;

  BrowserOptions Options() const override;
  void SetOptions(const BrowserOptions& options) override;
  void Navigate(const std::string& address) override;
  void Preload(const std::string& address) override;
  void ShowPreloaded() override;

 private:
  class Page;
  // Kept alive by us too, as WebKitBrowser keeps its view: a host may
  // destroy the window before the browser goes.
  struct WidgetRelease {
    void operator()(GtkWidget* widget) const {
      gtk_widget_destroy(widget);
      g_object_unref(widget);
    }
  };

  Page& Shown() const { return *pages_[shown_]; }
  Page& OutOfSight() const { return *pages_[1 - shown_]; }
  bool IsShown(const Page& page) const { return &page == pages_[shown_].get(); }

  BrowserEvents& events_;
  // With preloading.
  std::unique_ptr<GtkWidget, WidgetRelease> overlay_;
  // The second only with preloading.
  std::array<std::unique_ptr<Page>, 2> pages_;
  std::size_t shown_ = 0;
};

}  // namespace websaver
