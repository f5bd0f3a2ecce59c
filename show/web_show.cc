#include "show/web_show.h"

#include "show/closing_message.h"
#include "show/navigation_address.h"

namespace websaver {

WebShow::WebShow(const TSaverSetting& setting, Services services)
    : setting_(setting),
      services_(services),
      rotation_(
          setting, services.random, [this](const std::string& entry) { Navigate(entry); },
          [this] { ShowPreloaded(); }),
      others_(setting, services.window, services.random) {}

void WebShow::FormShow() {
  if (close_requested_ || closed_) return;
  EnterNestedCall();
  visible_ = true;
  mouse_move_allowance_ = kMouseMoveAllowance;
  if (!IE1) IE1 = services_.window.CreateWebBrowser(*this, setting_.WebPreload);
  if (!IE1) {
    // The window stays, black and empty; the exit rules still end it.
    services_.window.ShowErrorBox(kBrowserCreationFailedText, kBrowserCreationFailedCaption);
  } else if (!close_requested_) {
    IE1->SetOptions(ApplyBrowserOptions(IE1->Options(), setting_));
  }
  // Each step may have run the loop, and a close come in.
  if (IE1 && !close_requested_) {
    others_.Open();
    rotation_.Start();
    services_.music.StartBackgroundMusic(setting_);
    services_.window.ShowStatusBar(setting_.WebShowStatus);
    SetSaverRunning(/*ending=*/false, /*change_cursor=*/!setting_.ShowCursor);
    services_.timer1.Start();
  }
  LeaveNestedCall();
}

void WebShow::LeaveNestedCall() {
  --nested_calls_;
  if (close_requested_) Close();
}

void WebShow::Close() {
  if (closed_) return;
  services_.window.Ending();
  if (nested_calls_ > 0) {
    // Unwinds the nested loops; the last frame to return closes.
    close_requested_ = true;
    services_.window.CloseMessageBoxes();
    if (asking_password_) services_.password.Dismiss();
    return;
  }
  closed_ = true;
  FormClose();
  services_.window.EndLoop();
}

void WebShow::CloseRequest() {
  if (closed_ || close_requested_ || asking_password_) return;
  AttemptExit();
}

void WebShow::Stop() {
  if (closed_) {
    // The closing message may be up: it goes too.
    services_.window.CloseMessageBoxes();
    return;
  }
  Close();
}

// What the user sees goes first: the screen is theirs again before the
// music and the browser, which may take their time, are taken down.
void WebShow::FormClose() {
  SetSaverRunning(/*ending=*/true, /*change_cursor=*/true);
  services_.timer1.Stop();
  services_.window.Hide();
  visible_ = false;
  services_.music.ClearPlaylist();
  services_.music.StopMusic();
  others_.Close();
  IE1.reset();
  if (!setting_.nagText.empty()) services_.window.ShowInformationBox(ClosingMessage(setting_.nagText));
}

bool WebShow::ApplicationEvents1Message(const InputEvent& event) {
  if (!visible_ || asking_password_ || close_requested_) return false;
  const InputVerdict verdict = DecideInput(event, setting_, mouse_move_allowance_);
  if (verdict.use_motion_allowance) --mouse_move_allowance_;
  if (verdict.attempt_exit) AttemptExit();
  return verdict.handled;
}

void WebShow::AttemptExit() {
  EnterNestedCall();
  asking_password_ = true;
  const bool may_end =
      CheckSaverPassword(services_.registry, services_.password, services_.window, !setting_.ShowCursor);
  asking_password_ = false;
  mouse_move_allowance_ = kMouseMoveAllowance;
  if (may_end) close_requested_ = true;
  LeaveNestedCall();
}

void WebShow::SetSaverRunning(bool ending, bool change_cursor) {
  services_.window.SetScreenSaverRunning(!ending);
  if (change_cursor) services_.window.ShowCursor(ending);
}

void WebShow::Navigate(const std::string& entry) {
  if (!IE1) return;
  const std::string address = NavigationAddress(entry);
  RequestPage(*IE1, address, setting_.WebPreload);
  others_.PrimaryNavigated(address);
}

void WebShow::ShowPreloaded() {
  if (!IE1) return;
  IE1->ShowPreloaded();
  others_.PrimaryShowedPreloaded();
}

bool WebShow::IE1NewWindow2() { return setting_.WebStopPopup; }

void WebShow::IE1DocumentComplete() { rotation_.DocumentComplete(); }

void WebShow::IE1ShowDialog(BrowserDialog& dialog) { dialog.Close(); }

void WebShow::IE1StatusTextChange(const std::string& text) { services_.window.SetStatusText(text); }

}  // namespace websaver
