#include "show/page_rotation.h"

#include <algorithm>
#include <utility>

#include "core/ignoring_case.h"

namespace websaver {
namespace {

// Seconds as ticks of the 100 ms timer, in 64 bits so that no setting can
// overflow; negative values count as 0.
std::int64_t SecondsAsTicks(std::int32_t seconds) { return std::max<std::int64_t>(seconds, 0) * 10; }

}  // namespace

PageRotation::PageRotation(const TSaverSetting& setting, RandomGenerator& random, Navigate navigate,
                           ShowPreloaded show_preloaded)
    : setting_(setting),
      random_(random),
      navigate_(std::move(navigate)),
      show_preloaded_(std::move(show_preloaded)) {}

void PageRotation::Start(std::size_t first_entry) {
  first_entry_ = first_entry;
  loading_ = false;
  show_ticks_ = -1;
  skipped_.clear();
  preloading_ = false;
  shown_page_given_up_ = false;
}

void PageRotation::DocumentComplete() {
  if (!setting_.WebPreload) loading_ = false;
}

void PageRotation::Tick() {
  if (setting_.WebPreload) {
    TickPreloading();
  } else if (loading_) {
    if (load_ticks_ < SecondsAsTicks(setting_.WebMaxInterval)) {
      ++load_ticks_;
    } else {
      ShowNextPage();
    }
  } else if (show_ticks_ != -1 && show_ticks_ < SecondsAsTicks(setting_.WebInterval)) {
    ++show_ticks_;
  } else {
    ShowNextPage();
  }
}

void PageRotation::SkipCurrent() {
  if (current_url_.empty()) return;
  const std::size_t others = setting_.Web.size() - 1;
  if (setting_.WebPreload) {
    // Its time is up: the page out of sight, whose turn was taken when it
    // was asked for, takes its place once ready.
    if (PassOver(current_url_, preloading_ ? others - 1 : others)) shown_page_given_up_ = true;
    return;
  }
  loading_ = false;
  // As before the first page: the next tick asks for the next one. With no
  // other page to give way to, rather than being asked for again and again,
  // it stays its time as a completed page does.
  show_ticks_ = PassOver(current_url_, others) ? -1 : 0;
}

void PageRotation::SkipPreloaded() {
  if (!setting_.WebPreload || !preloading_) return;
  loading_ = false;
  // The next tick asks for the one after it, while the page on screen keeps
  // its time. With no other page, it goes on screen as a completed page does.
  if (PassOver(preloaded_url_, setting_.Web.size() - 1)) preloading_ = false;
}

bool PageRotation::PassOver(const std::string& entry, std::size_t turns) {
  const ContentList& web = setting_.Web;
  if (std::all_of(web.begin(), web.end(), [&](const std::string& other) { return EqualsIgnoringCase(other, entry); })) {
    return false;
  }
  std::erase_if(skipped_, [&](const Skipped& skipped) { return EqualsIgnoringCase(skipped.entry, entry); });
  if (turns > 0) skipped_.push_back({entry, turns});
  return true;
}

void PageRotation::ShowNextPage() {
  if (setting_.Web.empty()) return;
  current_url_ = setting_.Web[NextIndex()];
  CountTurn();
  show_ticks_ = 0;
  load_ticks_ = 0;
  // Marked before the request: a completion reported while it is being made
  // belongs to it.
  loading_ = true;
  navigate_(current_url_);
}

// The page on screen and the one loading out of sight each have their own
// count; on the tick that puts the next page on screen neither counts.
void PageRotation::TickPreloading() {
  const bool time_up = show_ticks_ == -1 || shown_page_given_up_ || show_ticks_ >= SecondsAsTicks(setting_.WebInterval);
  if (!preloading_) {
    // Nothing out of sight yet (the first tick, or a page given up there):
    // asked for now, while the page on screen keeps its count.
    if (!time_up) ++show_ticks_;
    PreloadNextPage();
    return;
  }
  const bool next_ready = !loading_ || load_ticks_ >= SecondsAsTicks(setting_.WebMaxInterval);
  if (time_up && next_ready) {
    ShowPreloadedPage();
    return;
  }
  if (!time_up) ++show_ticks_;
  if (!next_ready) ++load_ticks_;
}

void PageRotation::ShowPreloadedPage() {
  current_url_ = preloaded_url_;
  show_ticks_ = 0;
  shown_page_given_up_ = false;
  preloading_ = false;
  show_preloaded_();
  PreloadNextPage();
}

void PageRotation::PreloadNextPage() {
  if (setting_.Web.empty()) return;
  preloaded_url_ = setting_.Web[NextIndex()];
  CountTurn();
  preloading_ = true;
  load_ticks_ = 0;
  // Marked before the request, as without WebPreload.
  loading_ = true;
  navigate_(preloaded_url_);
}

std::int32_t PageRotation::NextIndex() {
  if (setting_.WebRandom) return RandomIndexOtherThanCurrent();
  std::int32_t index = IndexAfter(current_url_);
  // A skipped entry gives way to the one after it, unless every one is skipped.
  for (std::size_t tries = 1; IsSkipped(index) && tries < setting_.Web.size(); ++tries) {
    index = IndexAfter(setting_.Web[index]);
  }
  return index;
}

std::int32_t PageRotation::RandomIndexOtherThanCurrent() {
  const ContentList& web = setting_.Web;
  const auto count = static_cast<std::int32_t>(web.size());
  if (count == 1) return 0;
  // Drawn among the entries other than the current one, and among those of
  // them not skipped if there are any.
  const auto drawable = [&](std::int32_t index, bool avoid_skipped) {
    return web[index] != current_url_ && !(avoid_skipped && IsSkipped(index));
  };
  bool avoid_skipped = false;
  bool any_other = false;
  for (std::int32_t index = 0; index < count; ++index) {
    avoid_skipped = avoid_skipped || drawable(index, true);
    any_other = any_other || drawable(index, false);
  }
  // When every entry is the current one there is no other to draw: take the
  // same page again, as a list of one would.
  if (!any_other) return random_.UniformInt(count);
  std::int32_t index;
  do {
    index = random_.UniformInt(count);
  } while (!drawable(index, avoid_skipped));
  return index;
}

std::int32_t PageRotation::IndexAfter(const std::string& entry) const {
  const ContentList& web = setting_.Web;
  auto current = std::find_if(web.begin(), web.end(),
                              [&](const std::string& other) { return EqualsIgnoringCase(other, entry); });
  // Before the first page nothing matches, and the first entry follows.
  if (current == web.end()) return static_cast<std::int32_t>(first_entry_ % web.size());
  const auto next = static_cast<std::size_t>(current - web.begin()) + 1;
  return next < web.size() ? static_cast<std::int32_t>(next) : 0;
}

bool PageRotation::IsSkipped(std::int32_t index) const {
  return std::any_of(skipped_.begin(), skipped_.end(),
                     [&](const Skipped& skipped) { return EqualsIgnoringCase(skipped.entry, setting_.Web[index]); });
}

void PageRotation::CountTurn() {
  for (Skipped& skipped : skipped_) --skipped.turns;
  std::erase_if(skipped_, [](const Skipped& skipped) { return skipped.turns == 0; });
}

}  // namespace websaver
