// WebShow: the logic of the show window, free of any toolkit.
//
// It starts the show when the window is shown (FormShow), asks for pages on
// the 100 ms timer, puts every input event to the exit rules, asks for the
// password on an exit attempt, and ends the show (FormClose). The window it
// drives is ShowWindow; the platform calls Timer1Timer, MouseTimerTimer,
// ApplicationEvents1Message and MonitorsChanged, and the browser reports
// through BrowserEvents. The monitors other than the one the browser fills
// show what WebMonitors asks (OtherMonitors). Everything runs on the main
// thread.
//
// Ending never pulls the floor from under a nested loop: a close that
// arrives while FormShow or the password prompt is still on the stack (a
// message box or the prompt runs the loop there) takes down the box or the
// prompt and waits until that call has returned.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/random_generator.h"
#include "core/registry.h"
#include "core/repeating_timer.h"
#include "music/background_music.h"
#include "settings/saver_setting.h"
#include "show/input_rules.h"
#include "show/other_monitors.h"
#include "show/page_rotation.h"
#include "show/saver_password.h"
#include "show/show_window.h"
#include "show/web_browser.h"

namespace websaver {

// The one message the show may raise itself.
inline constexpr char kBrowserCreationFailedText[] =
    "Creating Web Explorer failed, Please use Windows 98/ME or Windows 2000/XP.";
inline constexpr char kBrowserCreationFailedCaption[] = "Error";

class WebShow : private BrowserEvents {
 public:
  struct Services {
    ShowWindow& window;
    RepeatingTimer& timer1;
    BackgroundMusic& music;
    const Registry& registry;
    PasswordVerifier& password;
    RandomGenerator& random;
  };

  // `setting` and everything in `services` must outlive the show.
  WebShow(const TSaverSetting& setting, Services services);

  // The window was shown: start the show.
  void FormShow();
  // Ends the show and the program's loop, at once or as soon as FormShow
  // or the password prompt has returned; later calls do nothing.
  void Close();
  // The window manager asks the window to close: an exit attempt, so that
  // where a password is set only the password ends the show. Nothing while
  // the prompt is up or the show is ending.
  void CloseRequest();
  // Ends the show from outside, without a password (SIGTERM, the host's
  // window gone): takes down the password prompt and any message box up,
  // the closing message included.
  void Stop();

  void Timer1Timer() {
    rotation_.Tick();
    others_.Tick();
  }
  void MouseTimerTimer() { mouse_move_allowance_ = kMouseMoveAllowance; }
  // Puts an input event to the exit rules before it is dispatched; true
  // when it must not be dispatched.
  bool ApplicationEvents1Message(const InputEvent& event);
  // Monitors came or went: the other monitors' pages follow them, and
  // nothing changes on the monitors that stay.
  void MonitorsChanged() { others_.Update(); }

  const PageRotation& Rotation() const { return rotation_; }
  std::int32_t MouseMoveAllowance() const { return mouse_move_allowance_; }
  bool HasBrowser() const { return IE1 != nullptr; }

 private:
  // BrowserEvents, each handed to the browser's event of its name.
  bool NewWindowRequested() override { return IE1NewWindow2(); }
  void PageLoaded() override { IE1DocumentComplete(); }
  void PageGivenUp() override { rotation_.SkipCurrent(); }
  void PreloadedPageLoaded() override { rotation_.PreloadComplete(); }
  void PreloadedPageGivenUp() override { rotation_.SkipPreloaded(); }
  void DialogRaised(BrowserDialog& dialog) override { IE1ShowDialog(dialog); }
  void StatusTextChanged(const std::string& text) override { IE1StatusTextChange(text); }
  bool IE1NewWindow2();
  void IE1DocumentComplete();
  void IE1ShowDialog(BrowserDialog& dialog);
  void IE1StatusTextChange(const std::string& text);

  void FormClose();
  void AttemptExit();
  // Brackets the calls that may run a nested loop.
  void EnterNestedCall() { ++nested_calls_; }
  void LeaveNestedCall();
  void SetSaverRunning(bool ending, bool change_cursor);
  // Asks the browser for `entry`: on screen, or with WebPreload out of
  // sight; the other monitors follow as WebMonitors says.
  void Navigate(const std::string& entry);
  void ShowPreloaded();

  const TSaverSetting& setting_;
  Services services_;
  std::unique_ptr<WebBrowser> IE1;
  PageRotation rotation_;
  OtherMonitors others_;
  std::int32_t mouse_move_allowance_ = 0;
  // The exit rules act while the window is visible, but not while the
  // password prompt is up.
  bool visible_ = false;
  bool asking_password_ = false;
  // FormShow and AttemptExit frames on the stack.
  int nested_calls_ = 0;
  bool close_requested_ = false;
  bool closed_ = false;
};

}  // namespace websaver
