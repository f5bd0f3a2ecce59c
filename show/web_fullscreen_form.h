// TWebFullscreenForm: the show's window on Linux. It holds the browser and
// the status bar, runs the show's timers, and puts every input event to the
// show's exit rules before it is dispatched. The logic is WebShow's; this is
// the window it drives.
//
// The window is given to it: a borderless, black, kept-above window covering
// the primary monitor (MakeFullscreenWindow), or a host's window.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "core/random_generator.h"
#include "core/registry.h"
#include "music/background_music.h"
#include "platform/glib_timer.h"
#include "platform/pam_password_prompt.h"
#include "platform/screen_saver_state.h"
#include "settings/saver_setting.h"
#include "show/show_window.h"
#include "show/web_show.h"

namespace websaver {

class TWebFullscreenForm : public ShowWindow {
 public:
  // Runs the show of `setting` in `window`, which must outlive the form.
  TWebFullscreenForm(GtkWindow* window, const TSaverSetting& setting, const Registry& registry, RandomGenerator& random,
                     BackgroundMusic& music);
  ~TWebFullscreenForm() override;
  TWebFullscreenForm(const TWebFullscreenForm&) = delete;
  TWebFullscreenForm& operator=(const TWebFullscreenForm&) = delete;

  // ShowWindow.
  std::unique_ptr<WebBrowser> CreateWebBrowser(BrowserEvents& events) override;
  void ShowStatusBar(bool visible) override;
  void SetStatusText(const std::string& text) override;
  void SetScreenSaverRunning(bool running) override { saver_state_.SetRunning(running); }
  void ShowCursor(bool show) override { saver_state_.ShowCursor(show); }
  void Hide() override { gtk_widget_hide(GTK_WIDGET(window_)); }
  void EndLoop() override { gtk_main_quit(); }
  void ShowErrorBox(const std::string& text, const std::string& caption) override;
  void ShowInformationBox(const std::string& text) override;

 private:
  static void FilterEvent(GdkEvent* event, gpointer form);
  static void OnShown(GtkWidget* widget, TWebFullscreenForm* form);
  static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent* event, TWebFullscreenForm* form);

  GtkWindow* window_;
  GtkWidget* browser_area_;
  GtkWidget* StatusBar1;
  GtkWidget* status_text_;
  ScreenSaverState saver_state_;
  PamPasswordPrompt password_;
  GlibTimer Timer1;
  GlibTimer MouseTimer;
  WebShow show_;
};

// A borderless, black window kept above all others and covering the
// primary monitor, placed and sized by the program itself so that it does
// so with or without a window manager.
GtkWindow* MakeFullscreenWindow(const char* title);

}  // namespace websaver
