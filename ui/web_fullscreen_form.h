// TWebFullscreenForm: the show's window on Linux. It holds the browser and
// the status bar, runs the show's timers, and puts every input event to the
// show's exit rules before it is dispatched. The logic is WebShow's; this is
// the window it drives.
//
// The window is given to it: a black window kept above all others covering
// every monitor (MakeFullscreenWindow), or one that goes inside a
// screensaver host's window (MakeHostedWindow). In a host's window the host
// owns input, locking and the screen-saver state: the show takes no input,
// grabs nothing, asks no password and shows no message box.
//
// The show ends on Stop (for SIGTERM and SIGINT: no password, they come from
// the user's own session or the host), when the window is destroyed, and on
// an exit the rules allow; a window manager's close request is an exit
// attempt. From the moment it ends, the process is gone within the ending's
// budget (platform/exit_deadline.h). Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "core/random_generator.h"
#include "core/registry.h"
#include "display/display_services.h"
#include "display/screen_saver_state.h"
#include "music/background_music.h"
#include "platform/glib_timer.h"
#include "platform/pam_password_prompt.h"
#include "platform/website_data.h"
#include "settings/saver_setting.h"
#include "show/show_window.h"
#include "show/web_show.h"

namespace websaver {

// Where the show runs.
struct ShowPlacement {
  // In a screensaver host's window.
  bool hosted = false;
  // Where in the window the pages show.
  GdkRectangle page_area{};
};

class TWebFullscreenForm : public ShowWindow {
 public:
  // Runs the show of `setting` in `window`, with the saver's website data
  // `website_data` and the display server's services `display`; all of
  // them must outlive the form.
  TWebFullscreenForm(GtkWindow* window, const ShowPlacement& placement, const TSaverSetting& setting,
                     const WebsiteData& website_data, const Registry& registry, RandomGenerator& random,
                     BackgroundMusic& music, const DisplayServices& display);
  ~TWebFullscreenForm() override;
  TWebFullscreenForm(const TWebFullscreenForm&) = delete;
  TWebFullscreenForm& operator=(const TWebFullscreenForm&) = delete;

  // Moves the pages to `area` of the window, as when the host's window
  // changes size.
  void SetPageArea(const GdkRectangle& area);
  // Runs the program's loop until the show ends; returns at once when it
  // ended before (as while FormShow ran, when the window was shown).
  void Run();
  // Ends the show from outside, without a password.
  void Stop();

  // ShowWindow.
  std::unique_ptr<WebBrowser> CreateWebBrowser(BrowserEvents& events) override;
  void ShowStatusBar(bool visible) override;
  void SetStatusText(const std::string& text) override;
  void SetScreenSaverRunning(bool running) override;
  void ShowCursor(bool show) override;
  void Hide() override { gtk_widget_hide(GTK_WIDGET(window_)); }
  void EndLoop() override;
  void Ending() override;
  void ShowErrorBox(const std::string& text, const std::string& caption) override;
  void ShowInformationBox(const std::string& text) override;
  void CloseMessageBoxes() override;

 private:
  static void FilterEvent(GdkEvent* event, gpointer form);
  static void OnShown(GtkWidget* widget, TWebFullscreenForm* form);
  static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent* event, TWebFullscreenForm* form);
  static void OnDestroyed(GtkWidget* widget, TWebFullscreenForm* form);

  GtkWindow* window_;
  const bool hosted_;
  const WebsiteData& website_data_;
  GtkWidget* page_box_;
  GtkWidget* browser_area_;
  GtkWidget* StatusBar1;
  GtkWidget* status_text_;
  ScreenSaverState saver_state_;
  PamPasswordPrompt password_;
  GlibTimer Timer1;
  GlibTimer MouseTimer;
  WebShow show_;
  bool loop_ended_ = false;
};

// A black X11 window covering every monitor, placed and sized by the
// program itself and left alone by the window manager (override-redirect),
// so that it does so whatever the window manager, or with none; while the
// show runs it is kept above all others (StayOnTop). `page_area` is set to
// the primary monitor's part of it, where the pages show.
GtkWindow* MakeFullscreenWindow(const char* title, Monitors& monitors, GdkRectangle& page_area);

// A borderless, black window to go inside a host's window.
GtkWindow* MakeHostedWindow(const char* title);

}  // namespace websaver
