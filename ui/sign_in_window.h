// The sign-in window: an ordinary window of the program's own, where the
// user signs in to a website once, with the saver's website data, so that
// the show then shows the pages behind the login. An address bar, Back,
// Reload and Close over the page.
//
// The show's guards hold here too, for they are the show's browser's
// (platform/webkit_browser.h): nothing a page offers is ever saved, and with
// the saver's WebOffline on nothing loads from the network. Unlike the
// show, the page's own prompts (a login box, an alert) are left to WebKit,
// which shows them in the page, and a page may open windows of its own, as
// the login pages of other sites do, up to kMostPopups; they go with it.
//
// It never waits and never runs a loop of its own. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "platform/toplevel_window.h"
#include "platform/webkit_browser.h"
#include "platform/website_data.h"
#include "show/web_browser.h"

namespace websaver {

class SignInWindow : private BrowserEvents {
 public:
  // A window titled "Sign in - `saver_name`", not shown yet; `data` must
  // outlive it.
  SignInWindow(const WebsiteData& data, const std::string& saver_name);
  ~SignInWindow() override;
  SignInWindow(const SignInWindow&) = delete;
  SignInWindow& operator=(const SignInWindow&) = delete;

  // Shows the window, in front, loading `address` (a full URI); with
  // `offline`, as the saver's WebOffline, nothing loads from the network.
  void Open(const std::string& address, bool offline);
  // Hides the window and ends its pages and the windows they opened.
  void Close();

  GtkWindow* Window() const { return window_.get(); }

 private:
  // BrowserEvents: nothing for the window to do but to let pages open
  // windows.
  bool NewWindowRequested() override { return false; }
  void PageLoaded() override {}
  void PageGivenUp() override {}
  void DialogRaised(BrowserDialog&) override {}
  void StatusTextChanged(const std::string&) override {}

  static void OnAddressEntered(GtkEntry* entry, SignInWindow* self);
  static void OnBack(GtkButton* button, SignInWindow* self);
  static void OnReload(GtkButton* button, SignInWindow* self);
  static void OnClose(GtkButton* button, SignInWindow* self);
  static gboolean OnDeleteEvent(GtkWidget* window, GdkEvent* event, SignInWindow* self);
  static void OnAddressChanged(WebKitWebView* view, GParamSpec* property, SignInWindow* self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, SignInWindow* self);

  const WebsiteData& data_;
  ToplevelWindow window_;
  GtkWidget* back_ = nullptr;
  GtkWidget* address_ = nullptr;
  GtkWidget* page_box_ = nullptr;
  // While the window is open.
  std::unique_ptr<WebKitBrowser> browser_;
  bool offline_ = false;
};

}  // namespace websaver
