// The platform side of the show's window, as the show's logic sees it. The
// real one is TWebFullscreenForm (ui/web_fullscreen_form.h); tests use a
// fake. Every call is made on the main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "show/web_browser.h"

namespace websaver {

class ShowWindow {
 public:
  virtual ~ShowWindow() = default;

  // Makes the browser, filling the window and reporting to `events`, made
  // for preloading when `preload` (WebBrowser::Preload); nullptr when it
  // cannot be made.
  virtual std::unique_ptr<WebBrowser> CreateWebBrowser(BrowserEvents& events, bool preload) = 0;

  // The monitors other than the one the browser fills, each by an id that
  // stays its own while it is connected and is never given to another, in
  // the display server's order. Empty where the window covers one monitor
  // (as inside a screensaver host's window).
  virtual std::vector<int> OtherMonitorIds() = 0;
  // Makes a browser filling the monitor `monitor_id` (one of
  // OtherMonitorIds), reporting to `events`, made for preloading when
  // `preload`; nullptr when it cannot be made. It never takes the keyboard
  // from the browser of CreateWebBrowser. Destroying it leaves the monitor
  // black.
  virtual std::unique_ptr<WebBrowser> CreateMonitorBrowser(int monitor_id, BrowserEvents& events,
                                                           bool preload) = 0;

  virtual void ShowStatusBar(bool visible) = 0;
  virtual void SetStatusText(const std::string& text) = 0;

  // While a screensaver runs, nothing else may start one or take the input.
  virtual void SetScreenSaverRunning(bool running) = 0;
  // Moves the cursor's display counter by one; the cursor is hidden while
  // the counter is below zero.
  virtual void ShowCursor(bool show) = 0;

  virtual void Hide() = 0;
  // Ends the program's loop, and with it the program; also when the loop
  // has not started yet, which it then never does.
  virtual void EndLoop() = 0;
  // The show is ending: from here on the program is gone within a short
  // deadline, whatever its parts are doing, except that the deadline waits
  // while the information box is up for the user to answer. Later calls do
  // nothing.
  virtual void Ending() = 0;

  // Modal message boxes, plain text, returning when dismissed. The error box
  // has one OK button and no icon; the information box is captioned
  // "Information".
  virtual void ShowErrorBox(const std::string& text, const std::string& caption) = 0;
  virtual void ShowInformationBox(const std::string& text) = 0;
  // Dismisses every message box that is up: each Show...Box in progress
  // returns as soon as control comes back to it. Nothing when none is up.
  virtual void CloseMessageBoxes() = 0;
};

}  // namespace websaver
