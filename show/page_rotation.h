// PageRotation: which entry of the Web list the show asks for, and when.
//
// Driven by the show's 100 ms timer and by the browser's "document complete"
// reports; all timing is counted in ticks, no clock is read. A page that
// completes stays WebInterval seconds, counted from its completion; a page
// still loading after WebMaxInterval seconds is given up for the next one.
// A page the browser cannot keep up is skipped for the rest of the round.
//
// With WebPreload each page loads out of sight while the one before it is
// on screen, and is put on screen once it is ready:
//   - the next entry is asked for as soon as a page is put on screen (the
//     first on the first tick, while the screen is still empty);
//   - a page stays WebInterval seconds, counted from when it was put on
//     screen; then the next one takes its place if it has completed, else
//     once it completes, but no later than WebMaxInterval seconds after it
//     was asked for, as far as it got by then;
//   - the first page goes on screen on the tick after it completes, or
//     WebMaxInterval seconds after it was asked for;
//   - every count keeps the strict comparisons of the rotation without it:
//     a page stays WebInterval x 10 + 1 ticks, and one still loading goes on
//     screen on the (WebMaxInterval x 10 + 1)-th tick after its request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/random_generator.h"
#include "settings/saver_setting.h"

namespace websaver {

class PageRotation {
 public:
  using Navigate = std::function<void(const std::string& entry)>;
  using ShowPreloaded = std::function<void()>;

  // Plays `setting.Web`; `setting` and `random` must outlive the rotation.
  // `navigate` asks the browser for an entry: on screen, or with WebPreload
  // out of sight, where `show_preloaded` then puts it on screen.
  PageRotation(const TSaverSetting& setting, RandomGenerator& random, Navigate navigate,
               ShowPreloaded show_preloaded = nullptr);

  // Before the first tick: nothing requested yet, so the first tick asks for
  // the first page: in list order the entry at `first_entry` (counted modulo
  // the list's length), or the one after the page shown last when the
  // rotation ran before; in random order one drawn as every other.
  void Start(std::size_t first_entry = 0);

  // One tick of the 100 ms timer.
  void Tick();

  // The browser finished a document: this page's, a frame of it, or one the
  // page went to by itself. Only clears the loading mark. With WebPreload
  // it is the page on screen, whose time already counts: nothing.
  void DocumentComplete();
  // With WebPreload: the page asked for out of sight finished a document.
  // Only clears the loading mark.
  void PreloadComplete() { loading_ = false; }

  // The browser gave the current page up (its process kept ending): the
  // entry is passed over until every other entry of the list has had its
  // turn, and the next tick asks for the next page; with WebPreload its time
  // is up, so the page out of sight takes its place once ready. When every
  // entry is that page, it stays WebInterval seconds as a completed page
  // does (with WebPreload, what is left of them).
  void SkipCurrent();
  // With WebPreload: the browser gave the page out of sight up. It is passed
  // over as above and the next tick asks for the one after it, while the
  // page on screen keeps its time; when every entry is that page, it goes
  // on screen as a completed page does.
  void SkipPreloaded();

  // The entry on screen; without WebPreload, the entry asked for last.
  const std::string& CurrentUrl() const { return current_url_; }
  // Whether the entry asked for last is still loading.
  bool Loading() const { return loading_; }
  // Ticks the page on screen has stayed, counted as the rotation counts
  // them; -1 before the first page.
  std::int32_t ShowTicks() const { return show_ticks_; }
  // Ticks counted since the entry asked for last was asked for.
  std::int32_t LoadTicks() const { return load_ticks_; }

 private:
  void ShowNextPage();
  void TickPreloading();
  // WebPreload: puts the page loaded out of sight on screen and asks for
  // the next one.
  void ShowPreloadedPage();
  // WebPreload: asks for the entry after the one on screen, out of sight.
  void PreloadNextPage();
  std::int32_t NextIndex();
  std::int32_t RandomIndexOtherThanCurrent();
  std::int32_t IndexAfter(const std::string& entry) const;
  bool IsSkipped(std::int32_t index) const;
  // Passes `entry` over for the next `turns` requests; false, and nothing
  // passed over, when every entry is that page.
  bool PassOver(const std::string& entry, std::size_t turns);
  // One more page asked for: the entries passed over have one turn less to
  // wait.
  void CountTurn();

  const TSaverSetting& setting_;
  RandomGenerator& random_;
  Navigate navigate_;
  ShowPreloaded show_preloaded_;

  std::size_t first_entry_ = 0;
  // WebPreload: the entry asked for out of sight, when there is one.
  bool preloading_ = false;
  // WebPreload: the page on screen was given up, and its time is up.
  bool shown_page_given_up_ = false;
  std::string preloaded_url_;
  bool loading_ = false;
  std::string current_url_;
  std::int32_t show_ticks_ = -1;
  std::int32_t load_ticks_ = -1;

  struct Skipped {
    // Entries equal to it but for letter case are the same page.
    std::string entry;
    // Requests still to come before it may be shown again.
    std::size_t turns;
  };
  std::vector<Skipped> skipped_;
};

}  // namespace websaver
