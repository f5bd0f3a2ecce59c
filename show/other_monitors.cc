/*
 * Keeps one browser for each monitor the show's browser does not fill, and feeds it pages as
 * WebMonitors says. In mode 1 the addresses the show's browser is sent to are repeated to every
 * monitor and remembered for monitors that come later. In mode 2 each MonitorPages owns a
 * PageRotation that its own browser's events drive. Update does nothing until Open sets the open
 * mark, and Close clears the mark and drops every browser. Update matches the kept browsers
 * against the monitor ids the window lists now.
 */
#include "show/other_monitors.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "show/browser_options.h"
#include "show/navigation_address.h"
#include "show/page_rotation.h"

namespace websaver {
namespace {

// The only WebMonitors values that put pages on the other monitors; HasPages counts any other
// value as none.
constexpr std::int32_t kMirroredPages = 1;
constexpr std::int32_t kOwnPages = 2;

bool HasPages(const TSaverSetting& setting) {
  return setting.WebMonitors == kMirroredPages || setting.WebMonitors == kOwnPages;
}

}  // namespace

// One monitor's browser, the events it reports, and in WebMonitors 2 its
// rotation.
class OtherMonitors::MonitorPages : private BrowserEvents {
 public:
  // `position` is the monitor's place among the window's other monitors, counted from 1. It
  // becomes the rotation's first entry, so with the list {A, B, C} the first other monitor starts
  // at B.
  MonitorPages(int id, std::size_t position, const TSaverSetting& setting, ShowWindow& window, RandomGenerator& random)
      : id_(id),
        position_(position),
        setting_(setting),
        browser_(window.CreateMonitorBrowser(id, *this, setting.WebPreload)) {
    if (setting.WebMonitors == kOwnPages) {
      rotation_.emplace(
          setting, random, [this](const std::string& entry) { Request(NavigationAddress(entry)); },
          [this] { ShowPreloaded(); });
    }
  }

  int Id() const { return id_; }
  bool HasBrowser() const { return browser_ != nullptr; }

  void Start() {
    BrowserOptions options = ApplyBrowserOptions(browser_->Options(), setting_);
    // Clearing DLCTL_BGSOUNDS keeps this browser silent, so a mirrored page does not add its sound
    // to the show browser's sound.
    options.DownloadOptions &= ~DLCTL_BGSOUNDS;
    browser_->SetOptions(options);
    if (rotation_) rotation_->Start(position_);
  }
  void Tick() {
    if (rotation_) rotation_->Tick();
  }
  // Asks for `address` on screen, or with WebPreload out of sight.
  void Request(const std::string& address) { RequestPage(*browser_, address, setting_.WebPreload); }
  void ShowPreloaded() { browser_->ShowPreloaded(); }

 private:
  bool NewWindowRequested() override { return setting_.WebStopPopup; }
  void PageLoaded() override {
    if (rotation_) rotation_->DocumentComplete();
  }
  void PageGivenUp() override {
    if (rotation_) rotation_->SkipCurrent();
  }
  void PreloadedPageLoaded() override {
    if (rotation_) rotation_->PreloadComplete();
  }
  void PreloadedPageGivenUp() override {
    if (rotation_) rotation_->SkipPreloaded();
  }
  void DialogRaised(BrowserDialog& dialog) override { dialog.Close(); }
  void StatusTextChanged(const std::string&) override {}

  const int id_;
  const std::size_t position_;
  const TSaverSetting& setting_;
  std::unique_ptr<WebBrowser> browser_;
  std::optional<PageRotation> rotation_;
};

OtherMonitors::OtherMonitors(const TSaverSetting& setting, ShowWindow& window, RandomGenerator& random)
    : setting_(setting), window_(window), random_(random) {}

OtherMonitors::~OtherMonitors() = default;

void OtherMonitors::Open() {
  if (!HasPages(setting_)) return;
  open_ = true;
  // Browsers kept from an earlier start take the options again.
  for (const auto& monitor : monitors_) monitor->Start();
  Update();
}

// A browser may run the loop while it is made, and the show end meanwhile:
// the list is looked at afresh after each one.
void OtherMonitors::Update() {
  if (!open_) return;
  const std::vector<int> ids = window_.OtherMonitorIds();
  // Browsers of monitors that are no longer listed go first; those still listed keep their pages
  // as they are.
  std::erase_if(monitors_, [&](const auto& monitor) { return std::ranges::find(ids, monitor->Id()) == ids.end(); });
  for (std::size_t position = 0; position < ids.size(); ++position) {
    const int id = ids[position];
    if (std::ranges::any_of(monitors_, [id](const auto& monitor) { return monitor->Id() == id; })) continue;
    // Making or starting the browser may run the loop and Close the show. open_ is therefore
    // checked after each step, and a return drops the monitor made here.
    auto monitor = std::make_unique<MonitorPages>(id, position + 1, setting_, window_, random_);
    if (!open_) return;
    // A monitor without a browser is not kept, so the next Update tries it again.
    if (!monitor->HasBrowser()) continue;
    monitor->Start();
    if (!open_) return;
    if (setting_.WebMonitors == kMirroredPages) CatchUpWithPrimary(*monitor);
    monitors_.push_back(std::move(monitor));
  }
}

void OtherMonitors::Close() {
  open_ = false;
  monitors_.clear();
}

void OtherMonitors::Tick() {
  for (std::size_t i = 0; i < monitors_.size(); ++i) monitors_[i]->Tick();
}

// With WebPreload the page on screen comes at once, as it loads, over the
// black of a monitor that had none; the one out of sight follows.
void OtherMonitors::CatchUpWithPrimary(MonitorPages& monitor) {
  // With WebPreload, the on-screen address is first loaded out of sight and then shown at once.
  // After that, the preloaded address takes the hidden slot.
  if (!primary_address_.empty()) {
    monitor.Request(primary_address_);
    if (setting_.WebPreload) monitor.ShowPreloaded();
  }
  if (!primary_preloaded_address_.empty()) monitor.Request(primary_preloaded_address_);
}

void OtherMonitors::PrimaryNavigated(const std::string& address) {
  if (setting_.WebMonitors != kMirroredPages) return;
  (setting_.WebPreload ? primary_preloaded_address_ : primary_address_) = address;
  for (std::size_t i = 0; i < monitors_.size(); ++i) monitors_[i]->Request(address);
}

void OtherMonitors::PrimaryShowedPreloaded() {
  if (setting_.WebMonitors != kMirroredPages) return;
  // The preloaded address becomes the one on screen and the preloaded slot empties, so a monitor
  // that comes now is not sent it twice.
  primary_address_ = std::exchange(primary_preloaded_address_, std::string());
  for (std::size_t i = 0; i < monitors_.size(); ++i) monitors_[i]->ShowPreloaded();
}

}  // namespace websaver
