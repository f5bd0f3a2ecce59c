/*
 * Tests of WebShow that drive it only through fakes, which write every request they get into one
 * shared Log so that each test can check the exact order of steps across the window, timer, music,
 * password prompt and browsers. WebShowTest holds one show built on its own members, and ShowRig
 * builds a fresh show for each row of a table of cases. The hooks while_setting_options,
 * while_a_box_is_up and while_asking run test code inside the calls that run a nested loop in the
 * real program, so closes and input arriving there can be checked. OtherMonitorsTest adds the
 * monitors 2 and 3 beside the show's own browser.
 */
#include "show/web_show.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testing/fake_registry.h"

namespace websaver {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FakeRegistry;
using ::testing::IsEmpty;

// Everything the fakes are asked to do, in order.
using Log = std::vector<std::string>;

// Logs what it is asked, each line after `name` ("" for the show's own
// browser, "monitor N " for the browser of the monitor N).
class FakeBrowser : public WebBrowser {
 public:
  // `log` is held by reference and must outlive the browser; `name` prefixes every line so a
  // monitor's browser can be told from the show's own.
  FakeBrowser(Log& log, std::function<void()> while_setting_options, std::string name = "")
      : log_(log), while_setting_options_(std::move(while_setting_options)), name_(std::move(name)) {}
  // Logging the destruction lets tests see when the show drops a browser, and in what order the
  // monitors' browsers and its own go.
  ~FakeBrowser() override { log_.push_back(name_ + "browser destroyed"); }
  BrowserOptions Options() const override { return options_; }
  // The options are stored and logged before the hook runs, so a hook that ends the show finds the
  // options line already in the log.
  void SetOptions(const BrowserOptions& options) override {
    options_ = options;
    char text[64];
    // Two eight-digit hex words and the optional " offline" take at most 33 characters, well
    // within the 64-byte buffer.
    std::snprintf(text, sizeof text, "options %08X %08X%s", options.DownloadOptions, options.UserInterfaceOptions,
                  options.Offline ? " offline" : "");
    log_.push_back(name_ + text);
    if (while_setting_options_) while_setting_options_();
  }
  // Navigation, preloading and showing only log; no completion is ever reported by itself, so each
  // test fires the browser events it needs through the window's recorded BrowserEvents.
  void Navigate(const std::string& address) override { log_.push_back(name_ + "navigate " + address); }
  void Preload(const std::string& address) override { log_.push_back(name_ + "preload " + address); }
  void ShowPreloaded() override { log_.push_back(name_ + "show preloaded"); }

 private:
  Log& log_;
  // What happens while the options are carried to the engine, which may run
  // the loop.
  std::function<void()> while_setting_options_;
  const std::string name_;
  BrowserOptions options_;
};

class FakeWindow : public ShowWindow {
 public:
  explicit FakeWindow(Log& log) : log_(log) {}
  // The events sink is recorded before the failure check, so `events` is set even when no browser
  // is returned.
  std::unique_ptr<WebBrowser> CreateWebBrowser(BrowserEvents& browser_events, bool preload) override {
    events = &browser_events;
    log_.push_back(preload ? "create browser for preloading" : "create browser");
    // With can_create_browser false the show gets no browser and must run without one.
    if (!can_create_browser) return nullptr;
    // Only the show's own browser gets while_setting_options; monitor browsers are built with no
    // hook, so their SetOptions never runs test code.
    return std::make_unique<FakeBrowser>(log_, while_setting_options);
  }
  // Returned by value on each call, so a test changes other_monitors and then calls
  // MonitorsChanged to make the show see the new set.
  std::vector<int> OtherMonitorIds() override { return other_monitors; }
  std::unique_ptr<WebBrowser> CreateMonitorBrowser(int monitor_id, BrowserEvents& browser_events,
                                                   bool preload) override {
    const std::string name = "monitor " + std::to_string(monitor_id) + " ";
    log_.push_back("create browser on monitor " + std::to_string(monitor_id) + (preload ? " for preloading" : ""));
    // The map keeps the sink of the most recent browser made for each id, so after a monitor's
    // browser is rebuilt the entry points at the new one.
    monitor_events[monitor_id] = &browser_events;
    // A listed monitor logs the attempt but gets no browser, which lets a test check that the show
    // gives up on it quietly.
    if (std::ranges::find(monitors_without_browser, monitor_id) != monitors_without_browser.end()) return nullptr;
    return std::make_unique<FakeBrowser>(log_, nullptr, name);
  }
  void ShowStatusBar(bool visible) override { log_.push_back(visible ? "status bar shown" : "status bar hidden"); }
  void SetStatusText(const std::string& text) override { log_.push_back("status " + text); }
  void SetScreenSaverRunning(bool running) override { log_.push_back(running ? "saver running" : "saver stopped"); }
  // `cursor` is a running balance: each hide lowers it and each show raises it, so 0 after the
  // show ends means every hide was undone.
  void ShowCursor(bool show) override {
    cursor += show ? 1 : -1;
    log_.push_back(show ? "cursor +1" : "cursor -1");
  }
  void Hide() override { log_.push_back("hide"); }
  void EndLoop() override { log_.push_back("end loop"); }
  void Ending() override { log_.push_back("ending"); }
  // The hook runs after the line is logged, standing for the nested loop the real box runs while
  // it is up.
  void ShowErrorBox(const std::string& text, const std::string& caption) override {
    log_.push_back("error box " + caption + ": " + text);
    if (while_a_box_is_up) while_a_box_is_up();
  }
  void ShowInformationBox(const std::string& text) override {
    log_.push_back("information box " + text);
    if (while_a_box_is_up) while_a_box_is_up();
  }
  // Only logged; a box's hook returns by itself, so closing the boxes need not unwind anything in
  // the fake.
  void CloseMessageBoxes() override { log_.push_back("boxes closed"); }

  bool can_create_browser = true;
  // Where the browser made last reports.
  BrowserEvents* events = nullptr;
  std::vector<int> other_monitors;
  std::vector<int> monitors_without_browser;
  // Where each monitor's browser made last reports.
  std::map<int, BrowserEvents*> monitor_events;
  int cursor = 0;
  // Run inside the calls that run a nested loop.
  std::function<void()> while_setting_options;
  std::function<void()> while_a_box_is_up;

 private:
  Log& log_;
};

// Start and Stop only log; ticks never come from here, tests call Timer1Timer and MouseTimerTimer
// directly.
class FakeTimer : public RepeatingTimer {
 public:
  explicit FakeTimer(Log& log) : log_(log) {}
  void Start() override { log_.push_back("timer started"); }
  void Stop() override { log_.push_back("timer stopped"); }

 private:
  Log& log_;
};

class FakeMusic : public BackgroundMusic {
 public:
  explicit FakeMusic(Log& log) : log_(log) {}
  void StartBackgroundMusic(const TSaverSetting&) override { log_.push_back("music started"); }
  void ClearPlaylist() override { log_.push_back("playlist cleared"); }
  void StopMusic() override { log_.push_back("music stopped"); }

 private:
  Log& log_;
};

class FakePassword : public PasswordVerifier {
 public:
  explicit FakePassword(Log& log) : log_(log) {}
  // The hook runs while the prompt is up; the answer is right only if no Dismiss came meanwhile,
  // so a prompt taken down never counts as a given password.
  bool VerifySaverPassword() override {
    log_.push_back("password asked");
    if (while_asking) while_asking();
    return right && !dismissed;
  }
  // Sets `dismissed`, which makes the current and every later answer false.
  void Dismiss() override {
    log_.push_back("prompt dismissed");
    dismissed = true;
  }

  bool right = false;
  bool dismissed = false;
  std::function<void()> while_asking;

 private:
  Log& log_;
};

// Records whether the show closed the dialog; nothing is answered.
class FakeDialog : public BrowserDialog {
 public:
  void Close() override { closed = true; }
  bool closed = false;
};

// A show of its own with fresh fakes, for the cases of a table.
struct ShowRig {
  // The members are declared before `show`, so they are built first and destroyed after it,
  // keeping valid every reference WebShow holds.
  ShowRig(const TSaverSetting& setting, RandomGenerator& random)
      : show(setting, {window, timer, music, registry, password, random}) {}
  // Counts exact matches only, so "create browser" does not count "create browser on monitor 2".
  int Count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }

  Log log;
  FakeWindow window{log};
  FakeTimer timer{log};
  FakeMusic music{log};
  FakeRegistry registry;
  FakePassword password{log};
  WebShow show;
};

// Three kinds of input used below: a key, a left click and pointer motion.
constexpr InputEvent kKey{InputKind::kKeyPress};
constexpr InputEvent kLeftClick{InputKind::kLeftButtonPress};
constexpr InputEvent kMotion{InputKind::kPointerMotion};

class WebShowTest : public ::testing::Test {
 protected:
  // Sets the DWORD 1 that the show reads as a password being set; the cases at
  // OnlyANonZeroNumberAsksForThePassword show which other values do not count.
  void UsePassword() { registry_.SetDword("Control Panel\\desktop", "ScreenSaveUsePassword", 1); }

  // Starts the show and forgets what that did.
  void StartShow() {
    // Clears the log after FormShow so each test sees only what follows the start.
    show_.FormShow();
    log_.clear();
  }

  Log log_;
  TSaverSetting setting_;
  FakeWindow window_{log_};
  FakeTimer timer_{log_};
  FakeMusic music_{log_};
  FakeRegistry registry_;
  FakePassword password_{log_};
  RandomGenerator random_;
  // Declared last for the same reason as in ShowRig; `setting_` is held by reference, so tests and
  // SetUp may change it after the show is built and before FormShow.
  WebShow show_{setting_, {window_, timer_, music_, registry_, password_, random_}};
};

// The start order: browser, its options, music, status bar, saver state, cursor hidden, and the
// timer last so no tick arrives before the rest is ready.
TEST_F(WebShowTest, ShowStartsInOrder) {
  show_.FormShow();
  EXPECT_THAT(log_, ElementsAre("create browser", "options 40000070 0000000C", "music started", "status bar shown",
                                "saver running", "cursor -1", "timer started"));
  // FormShow fills the motion allowance with 6 at once, without waiting for the first
  // MouseTimerTimer.
  EXPECT_EQ(show_.MouseMoveAllowance(), 6);
  EXPECT_EQ(show_.Rotation().ShowTicks(), -1);
}

TEST_F(WebShowTest, ShowCursorAndStatusSettingsAreHonoured) {
  // With the cursor shown no "cursor -1" appears; the status bar follows WebShowStatus, and
  // WebOffline changes the first options word and adds " offline".
  setting_.ShowCursor = true;
  setting_.WebShowStatus = false;
  setting_.WebOffline = true;
  show_.FormShow();
  EXPECT_THAT(log_, ElementsAre("create browser", "options D0000070 0000000C offline", "music started",
                                "status bar hidden", "saver running", "timer started"));
}

// A second FormShow starts with the options line, not "create browser": the existing browser is
// kept and only the options are applied again.
TEST_F(WebShowTest, ShownAgainKeepsTheBrowserAndAppliesTheOptionsAgain) {
  StartShow();
  show_.FormShow();
  EXPECT_EQ(log_[0], "options 40000070 0000000C");
}

TEST_F(WebShowTest, FirstTickRequestsTheFirstEntryAsAnAddress) {
  setting_.Web = {"example.com/page"};
  StartShow();
  show_.Timer1Timer();
  EXPECT_THAT(log_, ElementsAre("navigate http://example.com/page"));
  // The show's own browser completing the page ends the loading state.
  window_.events->PageLoaded();
  EXPECT_FALSE(show_.Rotation().Loading());
}

// With a 60-second interval: tick 1 asks for a, the completion starts its time, tick 2 asks for
// nothing, PageGivenUp drops a, and tick 3 asks for b.
TEST_F(WebShowTest, APageTheBrowserGivesUpIsLeftOnTheNextTick) {
  setting_.Web = {"http://a/", "http://b/"};
  setting_.WebRandom = false;
  setting_.WebInterval = 60;
  StartShow();
  show_.Timer1Timer();
  window_.events->PageLoaded();
  show_.Timer1Timer();
  window_.events->PageGivenUp();
  show_.Timer1Timer();
  EXPECT_THAT(log_, ElementsAre("navigate http://a/", "navigate http://b/"));
}

// With WebPreload the browser is created for preloading and the pages go out of sight first;
// CurrentUrl still holds the entry as written, without the added scheme.
TEST_F(WebShowTest, PreloadLoadsEachPageOutOfSightAndShowsItWhenReady) {
  setting_.Web = {"a.example", "b.example"};
  setting_.WebPreload = true;
  setting_.WebInterval = 0;
  show_.FormShow();
  EXPECT_EQ(log_[0], "create browser for preloading");
  log_.clear();
  show_.Timer1Timer();
  EXPECT_THAT(log_, ElementsAre("preload http://a.example"));
  // The page on screen (still empty) completing changes nothing.
  window_.events->PageLoaded();
  show_.Timer1Timer();
  EXPECT_THAT(log_, ElementsAre("preload http://a.example"));
  window_.events->PreloadedPageLoaded();
  log_.clear();
  show_.Timer1Timer();
  // Once the preloaded a is ready, one tick shows it and at once starts preloading b.
  EXPECT_THAT(log_, ElementsAre("show preloaded", "preload http://b.example"));
  EXPECT_EQ(show_.Rotation().CurrentUrl(), "a.example");
}

TEST_F(WebShowTest, PreloadAPageGivenUpOnScreenOrOutOfSightMovesTheShowOn) {
  struct Case {
    const char* given_up;
    void (BrowserEvents::*event)();
    std::vector<std::string> next;
  };
  // Each row gives up a page in a different place after a is on screen and b is loaded out of
  // sight, then checks what the next tick asks for.
  const Case cases[] = {
      // Its time is up: the page out of sight, loaded, takes its place.
      {"on screen", &BrowserEvents::PageGivenUp, {"show preloaded", "preload http://c.example"}},
      // The page on screen keeps its time; the one after is asked for.
      {"out of sight", &BrowserEvents::PreloadedPageGivenUp, {"preload http://c.example"}},
  };
  // Each row needs its own ShowRig because a show cannot be put back to its start; setting_ is set
  // before the rig so the rig reads the row's values.
  for (const Case& c : cases) {
    setting_.Web = {"a.example", "b.example", "c.example"};
    setting_.WebRandom = false;
    setting_.WebPreload = true;
    setting_.WebInterval = 60;
    ShowRig rig(setting_, random_);
    rig.show.FormShow();
    rig.show.Timer1Timer();
    rig.window.events->PreloadedPageLoaded();
    // The first tick preloaded a; the completion and this tick show a and preload b.
    rig.show.Timer1Timer();  // a on screen, b asked for
    rig.window.events->PreloadedPageLoaded();
    rig.log.clear();
    (rig.window.events->*c.event)();
    rig.show.Timer1Timer();
    EXPECT_THAT(rig.log, ElementsAreArray(c.next)) << c.given_up;
  }
}

// Without a browser the show raises its one error box and keeps running with an empty window:
// ticks ask for nothing, and a key still ends it, with no "browser destroyed" since none was made.
TEST_F(WebShowTest, BrowserCreationFailureLeavesAnEmptyWindowThatStillEnds) {
  window_.can_create_browser = false;
  setting_.Web = {"http://a/"};
  show_.FormShow();
  EXPECT_THAT(log_, ElementsAre("create browser", std::string("error box Error: ") + kBrowserCreationFailedText));
  log_.clear();
  show_.Timer1Timer();
  EXPECT_THAT(log_, IsEmpty());
  // The key is still let through to dispatch (false); only the show ends.
  EXPECT_FALSE(show_.ApplicationEvents1Message(kKey));
  EXPECT_THAT(log_, ElementsAre("ending", "saver stopped", "cursor +1", "timer stopped", "hide", "playlist cleared",
                                "music stopped", "end loop"));
}

TEST_F(WebShowTest, ExitEndsTheShowInOrderWithTheClosingMessage) {
  // The closing message is taken from nagText; as the expected box text shows, each "$$" becomes a
  // line break "\r\n".
  setting_.nagText = "Thanks.$$Bye.";
  StartShow();
  // A left click is kept from the page (true) as well as ending the show.
  EXPECT_TRUE(show_.ApplicationEvents1Message(kLeftClick));
  // What the user sees first: the screen given back, then the music and the
  // browser taken down.
  EXPECT_THAT(log_, ElementsAre("ending", "saver stopped", "cursor +1", "timer stopped", "hide", "playlist cleared",
                                "music stopped", "browser destroyed", "information box Thanks.\r\nBye.", "end loop"));
  // The cursor hidden at the start is shown once more, bringing the balance back to 0.
  EXPECT_EQ(window_.cursor, 0);
  EXPECT_FALSE(show_.HasBrowser());

  // The window is hidden: input no longer counts, and nothing ends twice.
  log_.clear();
  // After the ending the window is no longer visible, so the click is not ruled on and a later
  // Close finds the show already closed.
  EXPECT_FALSE(show_.ApplicationEvents1Message(kLeftClick));
  show_.Close();
  EXPECT_THAT(log_, IsEmpty());
}

TEST_F(WebShowTest, InputBeforeTheWindowIsShownIsIgnored) {
  // Before FormShow the window is not visible, so input passes untouched and nothing happens.
  EXPECT_FALSE(show_.ApplicationEvents1Message(kKey));
  EXPECT_THAT(log_, IsEmpty());
}

// With a password set, each attempt shows the cursor around the prompt and hides it again when
// refused, leaving the balance at -1.
TEST_F(WebShowTest, RefusedPasswordKeepsTheShow) {
  UsePassword();
  StartShow();
  // The click is kept from the page whatever the answer; the key is not.
  EXPECT_TRUE(show_.ApplicationEvents1Message(kLeftClick));
  EXPECT_FALSE(show_.ApplicationEvents1Message(kKey));
  EXPECT_THAT(log_,
              ElementsAre("cursor +1", "password asked", "cursor -1", "cursor +1", "password asked", "cursor -1"));
  EXPECT_EQ(window_.cursor, -1);
}

TEST_F(WebShowTest, RightPasswordEndsTheShow) {
  UsePassword();
  password_.right = true;
  StartShow();
  show_.ApplicationEvents1Message(kKey);
  EXPECT_THAT(
      log_, ElementsAre("cursor +1", "password asked", "cursor -1", "ending", "saver stopped", "cursor +1",
                        "timer stopped", "hide", "playlist cleared", "music stopped", "browser destroyed", "end loop"));
}

// When the cursor is already shown, the prompt brackets it with no cursor calls.
TEST_F(WebShowTest, PasswordPromptLeavesTheCursorAloneWhenItIsShown) {
  UsePassword();
  setting_.ShowCursor = true;
  StartShow();
  show_.ApplicationEvents1Message(kKey);
  EXPECT_THAT(log_, ElementsAre("password asked"));
}

// Only a nonzero DWORD asks for the password: a missing key, a missing value, zero, or the text
// "1" all end the show at once with no prompt.
TEST_F(WebShowTest, OnlyANonZeroNumberAsksForThePassword) {
  struct Case {
    const char* name;
    std::function<void(FakeRegistry&)> set;
  };
  const Case cases[] = {
      {"no key", [](FakeRegistry&) {}},
      {"no value", [](FakeRegistry& r) { r.AddKey("Control Panel\\desktop"); }},
      {"zero", [](FakeRegistry& r) { r.SetDword("Control Panel\\desktop", "ScreenSaveUsePassword", 0); }},
      {"text", [](FakeRegistry& r) { r.SetString("Control Panel\\desktop", "ScreenSaveUsePassword", "1"); }},
  };
  for (const Case& c : cases) {
    ShowRig rig(setting_, random_);
    c.set(rig.registry);
    rig.show.FormShow();
    rig.show.ApplicationEvents1Message(kKey);
    EXPECT_EQ(rig.Count("password asked"), 0) << c.name;
    EXPECT_EQ(rig.log.back(), "end loop") << c.name;
  }
}

// While the prompt is up, input is not put to the exit rules: both events pass through (false) and
// no second prompt opens.
TEST_F(WebShowTest, InputWhileThePromptIsUpIsLeftToThePrompt) {
  UsePassword();
  StartShow();
  password_.while_asking = [this] {
    EXPECT_FALSE(show_.ApplicationEvents1Message(kLeftClick));
    EXPECT_FALSE(show_.ApplicationEvents1Message(kKey));
  };
  show_.ApplicationEvents1Message(kKey);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "password asked"), 1);
}

// Each refill sets the allowance back to 6 rather than adding: six motions use it up, the refill
// restores 6, six more use it again, and the seventh motion attempts the exit, after which the
// allowance is 6 again.
TEST_F(WebShowTest, SeventhMotionBetweenRefillsAttemptsTheExit) {
  setting_.MouseMove = true;
  UsePassword();
  StartShow();
  for (int i = 0; i < 6; ++i) show_.ApplicationEvents1Message(kMotion);
  show_.MouseTimerTimer();
  for (int i = 0; i < 6; ++i) show_.ApplicationEvents1Message(kMotion);
  EXPECT_THAT(log_, IsEmpty());
  EXPECT_EQ(show_.MouseMoveAllowance(), 0);
  show_.ApplicationEvents1Message(kMotion);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "password asked"), 1);
  EXPECT_EQ(show_.MouseMoveAllowance(), 6);
}

// A new window is refused as WebStopPopup says; a dialog is closed
// unanswered.
void ExpectPopupsAndDialogsHandled(BrowserEvents& events, TSaverSetting& setting) {
  setting.WebStopPopup = true;
  EXPECT_TRUE(events.NewWindowRequested());
  setting.WebStopPopup = false;
  EXPECT_FALSE(events.NewWindowRequested());
  FakeDialog dialog;
  events.DialogRaised(dialog);
  EXPECT_TRUE(dialog.closed);
}

TEST_F(WebShowTest, BrowserEvents) {
  StartShow();
  BrowserEvents& events = *window_.events;
  ExpectPopupsAndDialogsHandled(events, setting_);
  // Status text from the show's own browser goes straight to the window's status line, whether it
  // is a link or a title.
  events.StatusTextChanged("http://link/");
  events.StatusTextChanged("Title");
  EXPECT_THAT(log_, ElementsAre("status http://link/", "status Title"));
}

// The browser, the error box and the password prompt may run the loop, in
// which a close can come: the show ends once the call has returned, never
// under its feet, and takes down what is up so that it returns.
TEST_F(WebShowTest, CloseInsideFormShowWaitsUntilItReturns) {
  // Stop arrives while FormShow is applying the browser options: the show marks its ending and
  // closes the boxes, but keeps the browser until FormShow has returned.
  setting_.Web = {"http://a/"};
  window_.while_setting_options = [this] {
    show_.Stop();
    EXPECT_TRUE(show_.HasBrowser());
    EXPECT_THAT(log_, ElementsAre("create browser", "options 40000070 0000000C", "ending", "boxes closed"));
    log_.clear();
  };
  show_.FormShow();
  // Nothing of the show started; it ended once, after FormShow.
  EXPECT_THAT(log_, ElementsAre("ending", "saver stopped", "cursor +1", "timer stopped", "hide", "playlist cleared",
                                "music stopped", "browser destroyed", "end loop"));
  EXPECT_EQ(window_.cursor, 1);
  log_.clear();
  // After the ending, ticks, another Close and input all do nothing.
  show_.Timer1Timer();
  show_.Close();
  EXPECT_FALSE(show_.ApplicationEvents1Message(kKey));
  EXPECT_THAT(log_, IsEmpty());
}

// A click while the error box is up is kept from dispatch and takes the box down, but the loop is
// ended only after FormShow has returned.
TEST_F(WebShowTest, ClickOnTheErrorBoxEndsTheShowOnceTheBoxIsGone) {
  window_.can_create_browser = false;
  window_.while_a_box_is_up = [this] {
    EXPECT_TRUE(show_.ApplicationEvents1Message(kLeftClick));
    EXPECT_EQ(log_.back(), "boxes closed");
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "end loop"), 0);
  };
  show_.FormShow();
  EXPECT_EQ(log_.back(), "end loop");
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "hide"), 1);
}

// A close from the window manager is an exit attempt: without a password it ends the show, with
// one only the right answer ends it.
TEST_F(WebShowTest, CloseRequestIsAnExitAttempt) {
  struct Case {
    const char* name;
    bool use_password;
    bool right_password;
    bool ends;
  };
  const Case cases[] = {
      {"no password", false, false, true},
      {"password refused", true, false, false},
      {"password given", true, true, true},
  };
  for (const Case& c : cases) {
    ShowRig rig(setting_, random_);
    if (c.use_password) rig.registry.SetDword("Control Panel\\desktop", "ScreenSaveUsePassword", 1);
    rig.password.right = c.right_password;
    rig.show.FormShow();
    rig.show.CloseRequest();
    EXPECT_EQ(rig.Count("password asked"), c.use_password ? 1 : 0) << c.name;
    EXPECT_EQ(rig.Count("end loop"), c.ends ? 1 : 0) << c.name;
  }
}

// A close request arriving while the prompt is up is ignored: the single prompt decides, and the
// refused answer keeps the show.
TEST_F(WebShowTest, CloseRequestWhileThePromptIsUpIsLeftToThePrompt) {
  UsePassword();
  StartShow();
  password_.while_asking = [this] { show_.CloseRequest(); };
  show_.CloseRequest();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "password asked"), 1);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "end loop"), 0);
}

// Stop inside the prompt logs "ending", closes the boxes and dismisses the prompt, but the browser
// stays until the prompt has returned; then the prompt's own "cursor -1" runs before the full
// ending, which leaves the balance at 0.
TEST_F(WebShowTest, StopTakesDownThePromptAndEnds) {
  UsePassword();
  password_.right = true;
  StartShow();
  password_.while_asking = [this] {
    show_.Stop();
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "browser destroyed"), 0);
  };
  show_.ApplicationEvents1Message(kKey);
  EXPECT_THAT(log_, ElementsAre("cursor +1", "password asked", "ending", "boxes closed", "prompt dismissed",
                                "cursor -1", "ending", "saver stopped", "cursor +1", "timer stopped", "hide",
                                "playlist cleared", "music stopped", "browser destroyed", "end loop"));
  EXPECT_EQ(window_.cursor, 0);
}

// Stop while the closing message is up takes that box down right after it appears, and the loop
// still ends last.
TEST_F(WebShowTest, StopTakesDownTheClosingMessage) {
  setting_.nagText = "Bye.";
  StartShow();
  window_.while_a_box_is_up = [this] { show_.Stop(); };
  show_.ApplicationEvents1Message(kKey);
  const auto box = std::find(log_.begin(), log_.end(), "information box Bye.");
  ASSERT_NE(box, log_.end());
  EXPECT_EQ(*(box + 1), "boxes closed");
  EXPECT_EQ(log_.back(), "end loop");
}

// The show on three monitors: its own browser on one, the monitors 2 and 3
// besides.
class OtherMonitorsTest : public WebShowTest {
 protected:
  // Runs after the fixture has built the show; the show reads setting_ through its reference, so
  // these values take effect at FormShow.
  void SetUp() override {
    window_.other_monitors = {2, 3};
    setting_.Web = {"http://a/", "http://b/", "http://c/"};
    setting_.WebRandom = false;
  }

  // Every page completes at once and leaves on the next tick.
  void CompleteEveryPage() {
    window_.events->PageLoaded();
    for (const auto& [id, events] : window_.monitor_events) events->PageLoaded();
  }
};

// WebMonitors 0 makes no browsers on the other monitors, and a change of monitors adds none.
TEST_F(OtherMonitorsTest, ZeroLeavesThemBlack) {
  show_.FormShow();
  show_.Timer1Timer();
  show_.MonitorsChanged();
  EXPECT_THAT(log_, ElementsAre("create browser", "options 40000070 0000000C", "music started", "status bar shown",
                                "saver running", "cursor -1", "timer started", "navigate http://a/"));
}

// With 1 the monitors' browsers are made after the show's own browser and before the music, each
// with its own options word.
TEST_F(OtherMonitorsTest, OneMirrorsThePagesMuted) {
  setting_.WebMonitors = 1;
  show_.FormShow();
  EXPECT_THAT(log_, ElementsAre("create browser", "options 40000070 0000000C", "create browser on monitor 2",
                                "monitor 2 options 40000030 0000000C", "create browser on monitor 3",
                                "monitor 3 options 40000030 0000000C", "music started", "status bar shown",
                                "saver running", "cursor -1", "timer started"));
  log_.clear();
  show_.Timer1Timer();
  EXPECT_THAT(log_, ElementsAre("navigate http://a/", "monitor 2 navigate http://a/", "monitor 3 navigate http://a/"));
  // Only the show's own browser moves the rotation on.
  window_.monitor_events[2]->PageLoaded();
  // A monitor's completion does not end the show's own loading.
  EXPECT_TRUE(show_.Rotation().Loading());
}

// A monitor that arrives gets a browser at once; it is sent a page only once the show's browser
// has asked for one, here a after the first tick.
TEST_F(OtherMonitorsTest, OneSendsAMonitorThatComesTheCurrentPageAtOnce) {
  setting_.WebMonitors = 1;
  StartShow();
  window_.other_monitors = {2, 3, 4};
  show_.MonitorsChanged();
  // Nothing asked for yet: nothing to send.
  EXPECT_THAT(log_, ElementsAre("create browser on monitor 4", "monitor 4 options 40000030 0000000C"));
  show_.Timer1Timer();
  window_.other_monitors = {2, 3, 4, 5};
  log_.clear();
  show_.MonitorsChanged();
  EXPECT_THAT(log_, ElementsAre("create browser on monitor 5", "monitor 5 options 40000030 0000000C",
                                "monitor 5 navigate http://a/"));
}

// With WebMonitors 1 every preload and show of the show's own browser is repeated on each monitor;
// only the show's own completion moves it on.
TEST_F(OtherMonitorsTest, WithPreloadTheyPreloadAndShowAsTheShowsOwnBrowser) {
  setting_.WebPreload = true;
  setting_.WebInterval = 0;
  // One: the show's browser's calls, mirrored.
  setting_.WebMonitors = 1;
  {
    ShowRig rig(setting_, random_);
    rig.window.other_monitors = {2};
    rig.show.FormShow();
    EXPECT_EQ(rig.Count("create browser on monitor 2 for preloading"), 1);
    rig.log.clear();
    rig.show.Timer1Timer();
    // A monitor's completion does not move the show on.
    rig.window.monitor_events[2]->PreloadedPageLoaded();
    rig.show.Timer1Timer();
    rig.window.events->PreloadedPageLoaded();
    rig.show.Timer1Timer();
    EXPECT_THAT(rig.log, ElementsAre("preload http://a/", "monitor 2 preload http://a/", "show preloaded",
                                     "monitor 2 show preloaded", "preload http://b/", "monitor 2 preload http://b/"));
    // A monitor that comes has the page on screen at once, and the next out
    // of sight.
    rig.window.other_monitors = {2, 3};
    rig.log.clear();
    rig.show.MonitorsChanged();
    // A monitor that arrives during the show preloads and shows the current page, then preloads
    // the next.
    EXPECT_THAT(rig.log, ElementsAre("create browser on monitor 3 for preloading", "monitor 3 options 40000030 0000000C",
                                     "monitor 3 preload http://a/", "monitor 3 show preloaded",
                                     "monitor 3 preload http://b/"));
  }
  // Two: each its own rotation, moved on by its own completions.
  setting_.WebMonitors = 2;
  ShowRig rig(setting_, random_);
  rig.window.other_monitors = {2};
  rig.show.FormShow();
  rig.log.clear();
  rig.show.Timer1Timer();
  rig.window.monitor_events[2]->PreloadedPageLoaded();
  rig.show.Timer1Timer();
  EXPECT_THAT(rig.log, ElementsAre("preload http://a/", "monitor 2 preload http://b/", "monitor 2 show preloaded",
                                   "monitor 2 preload http://c/"));
}

// With 2 the monitor at position k among the others starts k entries on: monitor 2 at b, monitor 3
// at c, wrapping round the list.
TEST_F(OtherMonitorsTest, TwoGivesEachMonitorARotationStartingFurtherDownTheList) {
  setting_.WebMonitors = 2;
  setting_.WebInterval = 0;
  StartShow();
  show_.Timer1Timer();
  EXPECT_THAT(log_, ElementsAre("navigate http://a/", "monitor 2 navigate http://b/", "monitor 3 navigate http://c/"));
  // Each completion counts for its own monitor.
  log_.clear();
  // Only monitor 3 completed, so only it moves on, from c round to a, while the show's own page is
  // still loading.
  window_.monitor_events[3]->PageLoaded();
  show_.Timer1Timer();
  EXPECT_THAT(log_, ElementsAre("monitor 3 navigate http://a/"));
  EXPECT_TRUE(show_.Rotation().Loading());
  log_.clear();
  // All complete: own a to b, monitor 2 b to c, monitor 3 a to b.
  CompleteEveryPage();
  show_.Timer1Timer();
  EXPECT_THAT(log_, ElementsAre("navigate http://b/", "monitor 2 navigate http://c/", "monitor 3 navigate http://b/"));
}

// A page given up on monitor 2 moves monitor 2 alone with its own rotation (mode 2), and nothing
// with mirrored pages (mode 1).
TEST_F(OtherMonitorsTest, APageGivenUpOnAMonitorMovesOnlyItsOwnRotationOn) {
  for (int mode : {1, 2}) {
    setting_.WebMonitors = mode;
    setting_.WebInterval = 60;
    ShowRig rig(setting_, random_);
    rig.window.other_monitors = {2, 3};
    rig.show.FormShow();
    rig.show.Timer1Timer();
    rig.log.clear();
    rig.window.monitor_events[2]->PageGivenUp();
    rig.show.Timer1Timer();
    // Mirrored pages follow the show's own browser alone.
    if (mode == 2) {
      EXPECT_THAT(rig.log, ElementsAre("monitor 2 navigate http://c/"));
    } else {
      EXPECT_THAT(rig.log, IsEmpty());
    }
  }
}

// The monitor that left has its browser destroyed, the new one gets a browser, and monitor 3 keeps
// its browser and page untouched.
TEST_F(OtherMonitorsTest, MonitorsThatGoTakeTheirBrowserAndTheOthersGoOn) {
  setting_.WebMonitors = 2;
  StartShow();
  show_.Timer1Timer();
  window_.other_monitors = {3, 5};
  log_.clear();
  show_.MonitorsChanged();
  EXPECT_THAT(log_, ElementsAre("monitor 2 browser destroyed", "create browser on monitor 5",
                                "monitor 5 options 40000030 0000000C"));
  log_.clear();
  show_.Timer1Timer();
  // The monitor 5 is second among the others now: it starts two entries on.
  EXPECT_THAT(log_, ElementsAre("monitor 5 navigate http://c/"));
}

// Popups and dialogs from a monitor's browser follow the same rules as the show's own.
TEST_F(OtherMonitorsTest, TheirBrowsersEventsAreHandledAsTheShowsOwn) {
  setting_.WebMonitors = 2;
  StartShow();
  BrowserEvents& events = *window_.monitor_events[2];
  ExpectPopupsAndDialogsHandled(events, setting_);
  // The status bar shows the show's own browser's text alone.
  events.StatusTextChanged("http://link/");
  EXPECT_THAT(log_, IsEmpty());
}

// At the end the monitors' browsers are destroyed after the music stops and before the show's own
// browser; a later change of monitors makes no new browser.
TEST_F(OtherMonitorsTest, TheyGoBeforeTheShowsOwnBrowserAndComeNoMore) {
  for (int mode : {1, 2}) {
    setting_.WebMonitors = mode;
    ShowRig rig(setting_, random_);
    rig.window.other_monitors = {2, 3};
    rig.show.FormShow();
    rig.show.ApplicationEvents1Message(kKey);
    const auto from = std::find(rig.log.begin(), rig.log.end(), "music stopped");
    EXPECT_THAT(std::vector<std::string>(from, rig.log.end()),
                ElementsAre("music stopped", "monitor 2 browser destroyed", "monitor 3 browser destroyed",
                            "browser destroyed", "end loop"))
        << mode;
    rig.window.other_monitors = {2, 3, 4};
    rig.show.MonitorsChanged();
    EXPECT_EQ(rig.log.back(), "end loop") << mode;
  }
}

// No monitor browsers before FormShow, nor when the show's own browser could not be made.
TEST_F(OtherMonitorsTest, NoneBeforeTheShowOrWithoutItsOwnBrowser) {
  setting_.WebMonitors = 1;
  show_.MonitorsChanged();
  EXPECT_THAT(log_, IsEmpty());
  window_.can_create_browser = false;
  show_.FormShow();
  show_.MonitorsChanged();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "create browser on monitor 2"), 0);
}

// A monitor whose browser cannot be made stays without pages and raises no error box; the next
// MonitorsChanged tries it again and sends it the current page.
TEST_F(OtherMonitorsTest, AMonitorWithoutABrowserStaysBlackUntilTheNextChange) {
  setting_.WebMonitors = 1;
  window_.monitors_without_browser = {2};
  show_.FormShow();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "create browser on monitor 2"), 1);
  EXPECT_EQ(std::count_if(log_.begin(), log_.end(), [](const std::string& line) { return line.starts_with("error"); }),
            0);
  log_.clear();
  show_.Timer1Timer();
  EXPECT_THAT(log_, ElementsAre("navigate http://a/", "monitor 3 navigate http://a/"));
  window_.monitors_without_browser.clear();
  log_.clear();
  show_.MonitorsChanged();
  EXPECT_THAT(log_, ElementsAre("create browser on monitor 2", "monitor 2 options 40000030 0000000C",
                                "monitor 2 navigate http://a/"));
}

}  // namespace
}  // namespace websaver
