// OtherMonitors: the pages on the monitors other than the one the show's
// browser fills, as WebMonitors asks:
//   0  none: those monitors stay black;
//   1  the same pages: every address the show's browser is sent to goes to
//      each of them too, and a monitor that comes later gets the current one
//      at once;
//   2  pages of their own: each monitor has a PageRotation of its own,
//      ticked with the show's; in list order the k-th other monitor (counted
//      from 1, in the display server's order when its browser is made)
//      starts at entry k of the Web list, modulo the list's length; in
//      random order each draws its own pages.
// Any other value counts as 0.
//
// With WebPreload each monitor's browser is made for preloading and shows
// its pages once they are ready, as the show's browser does: in WebMonitors
// 1 it is asked to preload what the show's browser preloads and to show it
// when that one does; in WebMonitors 2 its own rotation decides.
//
// Each monitor's browser is made through ShowWindow::CreateMonitorBrowser
// and given the options the show's browser gets, but muted: the pages'
// sound comes from the show's browser alone, as the music is one stream for
// the whole show, so the same page mirrored does not echo. Its events are
// handled as the show's browser's are, but for the status text, which only
// the status bar of the show's browser shows: a new window is refused as
// WebStopPopup says, every dialog is closed unanswered, and a completed
// document or a page given up counts for that monitor's own rotation. A monitor whose browser cannot be made
// stays black, without a message; it is tried again when the monitors next
// change.
//
// Owned by WebShow. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/random_generator.h"
#include "settings/saver_setting.h"
#include "show/show_window.h"

namespace websaver {

class OtherMonitors {
 public:
  // `setting`, `window` and `random` must outlive this object.
  OtherMonitors(const TSaverSetting& setting, ShowWindow& window, RandomGenerator& random);
  ~OtherMonitors();
  OtherMonitors(const OtherMonitors&) = delete;
  OtherMonitors& operator=(const OtherMonitors&) = delete;

  // The show starts: a browser for every other monitor that has none, the
  // options applied to each, every rotation at its start.
  void Open();
  // Follows the monitors the window lists now: browsers made for the new
  // ones, those of the gone ones dropped, the others left as they are.
  // Nothing before Open or after Close.
  void Update();
  // The show ends: every browser goes.
  void Close();

  // One tick of the show's 100 ms timer.
  void Tick();
  // The show's browser was sent to `address`: with WebPreload, out of sight.
  void PrimaryNavigated(const std::string& address);
  // With WebPreload: the show's browser put its page out of sight on screen.
  void PrimaryShowedPreloaded();

 private:
  class MonitorPages;

  // WebMonitors 1: a monitor that came during the show is sent the show
  // browser's pages.
  void CatchUpWithPrimary(MonitorPages& monitor);

  const TSaverSetting& setting_;
  ShowWindow& window_;
  RandomGenerator& random_;
  std::vector<std::unique_ptr<MonitorPages>> monitors_;
  // The address the show's browser was sent to last; with WebPreload, the
  // one it has on screen.
  std::string primary_address_;
  // With WebPreload: the address the show's browser loads out of sight.
  std::string primary_preloaded_address_;
  bool open_ = false;
};

}  // namespace websaver
