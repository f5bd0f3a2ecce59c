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

PageRotation::PageRotation(const TSaverSetting& setting, RandomGenerator& random, Navigate navigate)
    : setting_(setting), random_(random), navigate_(std::move(navigate)) {}

void PageRotation::Start(std::size_t first_entry) {
  first_entry_ = first_entry;
  loading_ = false;
  show_ticks_ = -1;
}

void PageRotation::Tick() {
  if (loading_) {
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

void PageRotation::ShowNextPage() {
  if (setting_.Web.empty()) return;
  current_url_ = setting_.Web[NextIndex()];
  show_ticks_ = 0;
  load_ticks_ = 0;
  // Marked before the request: a completion reported while it is being made
  // belongs to it.
  loading_ = true;
  navigate_(current_url_);
}

std::int32_t PageRotation::NextIndex() {
  return setting_.WebRandom ? RandomIndexOtherThanCurrent() : IndexAfterCurrent();
}

std::int32_t PageRotation::RandomIndexOtherThanCurrent() {
  const ContentList& web = setting_.Web;
  const auto count = static_cast<std::int32_t>(web.size());
  if (count == 1) return 0;
  // When every entry is the current one there is no other to draw: take the
  // same page again, as a list of one would.
  if (std::all_of(web.begin(), web.end(), [&](const std::string& entry) { return entry == current_url_; })) {
    return random_.UniformInt(count);
  }
  std::int32_t index;
  do {
    index = random_.UniformInt(count);
  } while (web[index] == current_url_);
  return index;
}

std::int32_t PageRotation::IndexAfterCurrent() const {
  const ContentList& web = setting_.Web;
  auto current = std::find_if(web.begin(), web.end(),
                              [&](const std::string& entry) { return EqualsIgnoringCase(entry, current_url_); });
  // Before the first page nothing matches, and the first entry follows.
  if (current == web.end()) return static_cast<std::int32_t>(first_entry_ % web.size());
  const auto next = static_cast<std::size_t>(current - web.begin()) + 1;
  return next < web.size() ? static_cast<std::int32_t>(next) : 0;
}

}  // namespace websaver
