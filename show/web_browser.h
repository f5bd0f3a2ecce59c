// The browser of the show, as the show's logic sees it: options in,
// navigation requests in, events out. The real one is WebKitBrowser
// (platform/webkit_browser.h); tests use a fake.
#pragma once

#include <string>

#include "show/browser_options.h"

namespace websaver {

// A dialog or prompt the browser is about to raise (a script's alert, a
// login, a permission or file request).
class BrowserDialog {
 public:
  virtual ~BrowserDialog() = default;
  // Dismisses it unanswered; it never shows.
  virtual void Close() = 0;
};

// What the browser reports, on the main thread.
class BrowserEvents {
 public:
  virtual ~BrowserEvents() = default;
  // A page asks for a new window; true refuses it. Otherwise it opens as a
  // window of its own, outside the show.
  virtual bool NewWindowRequested() = 0;
  // A document finished loading, whichever it was, in the page on screen.
  virtual void PageLoaded() = 0;
  // The page on screen (without preloading, the page asked for last) was
  // given up: its process ended, or stopped answering, again soon after the
  // page was loaded again in a fresh one. It stays as it is until the next
  // request or, with preloading, until it is replaced.
  virtual void PageGivenUp() = 0;
  // A document finished loading in the page loading out of sight
  // (WebBrowser::Preload). Only a browser made for preloading reports it.
  virtual void PreloadedPageLoaded() {}
  // The page loading out of sight was given up, as above. Only a browser
  // made for preloading reports it.
  virtual void PreloadedPageGivenUp() {}
  // The browser is about to raise `dialog`.
  virtual void DialogRaised(BrowserDialog& dialog) = 0;
  // The address of the link under the pointer, or the document's new title.
  virtual void StatusTextChanged(const std::string& text) = 0;
};

class WebBrowser {
 public:
  virtual ~WebBrowser() = default;
  virtual BrowserOptions Options() const = 0;
  virtual void SetOptions(const BrowserOptions& options) = 0;
  // Starts loading `address`, a full URI, in the page on screen. Should the
  // page's process end or stop answering while it is loaded or shown, the
  // page is loaded again in a fresh one, or given up
  // (BrowserEvents::PageGivenUp).
  virtual void Navigate(const std::string& address) = 0;

  // Only on a browser made for preloading (ShowWindow): a second page, out
  // of sight, where pages load and run as they would on screen (scripts,
  // timers, painting), while the page on screen stays as it is.
  // Starts loading `address`, a full URI, out of sight; its documents'
  // ends come as PreloadedPageLoaded.
  virtual void Preload(const std::string& address) = 0;
  // Puts the page out of sight on screen, as far as it got, in place of the
  // page on screen, with no frame of anything else between them. The page
  // it replaces goes out of sight and is emptied: nothing of it runs on.
  virtual void ShowPreloaded() = 0;
};

// Asks `browser` for `address`: out of sight when `preload`, else on screen.
inline void RequestPage(WebBrowser& browser, const std::string& address, bool preload) {
  if (preload) {
    browser.Preload(address);
  } else {
    browser.Navigate(address);
  }
}

}  // namespace websaver
