// TWebFullscreenForm: the show's window on Linux. It holds the browser and
// the status bar, runs the show's timers, and puts every input event to the
// show's exit rules before it is dispatched. The logic is WebShow's; this is
// the window it drives.
//
// The windows are given to it (display/monitor_cover.h): black windows
// kept above all others covering every monitor, or one that goes inside a
// screensaver host's window. The pages show on the primary monitor; the
// other monitors' pages (WebMonitors) each fill their monitor, and follow
// the monitors that come and go. In a host's window the host owns input,
// locking and the screen-saver state: the show takes no input, grabs
// nothing, asks no password and shows no message box.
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
#include <vector>

#include "core/random_generator.h"
#include "core/registry.h"
#include "display/display_services.h"
#include "display/monitor_cover.h"
#include "display/screen_saver_state.h"
#include "music/background_music.h"
#include "platform/glib_timer.h"
#include "platform/pam_password_prompt.h"
#include "platform/website_data.h"
#include "settings/saver_setting.h"
#include "show/show_window.h"
#include "show/web_show.h"

namespace websaver {

class TWebFullscreenForm : public ShowWindow {
 public:
  // Runs the show of `setting` in the windows of `cover`, inside a
  // screensaver host's window when `hosted`, with the saver's website data
  // `website_data` and the display server's services `display`; all of
  // them must outlive the form.
  TWebFullscreenForm(MonitorCover& cover, bool hosted, const TSaverSetting& setting, const WebsiteData& website_data,
                     const Registry& registry, RandomGenerator& random, BackgroundMusic& music,
                     const DisplayServices& display);
  ~TWebFullscreenForm() override;
  TWebFullscreenForm(const TWebFullscreenForm&) = delete;
  TWebFullscreenForm& operator=(const TWebFullscreenForm&) = delete;

  // Runs the program's loop until the show ends; returns at once when it
  // ended before (as while FormShow ran, when the window was shown).
  void Run();
  // Ends the show from outside, without a password.
  void Stop();

  // ShowWindow.
  std::unique_ptr<WebBrowser> CreateWebBrowser(BrowserEvents& events, bool preload) override;
  std::vector<int> OtherMonitorIds() override { return cover_.OtherMonitorIds(); }
  std::unique_ptr<WebBrowser> CreateMonitorBrowser(int monitor_id, BrowserEvents& events, bool preload) override;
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

  MonitorCover& cover_;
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
  bool shown_ = false;
  bool loop_ended_ = false;
};

}  // namespace websaver
