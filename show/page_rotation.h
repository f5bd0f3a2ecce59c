// PageRotation: which entry of the Web list the show asks for, and when.
//
// Driven by the show's 100 ms timer and by the browser's "document complete"
// reports; all timing is counted in ticks, no clock is read. A page that
// completes stays WebInterval seconds, counted from its completion; a page
// still loading after WebMaxInterval seconds is given up for the next one.
// A page the browser cannot keep up is skipped for the rest of the round.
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

  // Plays `setting.Web`; `setting` and `random` must outlive the rotation.
  PageRotation(const TSaverSetting& setting, RandomGenerator& random, Navigate navigate);

  // Before the first tick: nothing requested yet, so the first tick asks for
  // the first page: in list order the entry at `first_entry` (counted modulo
  // the list's length), or the one after the page shown last when the
  // rotation ran before; in random order one drawn as every other.
  void Start(std::size_t first_entry = 0);

  // One tick of the 100 ms timer.
  void Tick();

  // The browser finished a document: this page's, a frame of it, or one the
  // page went to by itself. Only clears the loading mark.
  void DocumentComplete() { loading_ = false; }

  // The browser gave the current page up (its process kept ending): the
  // next tick asks for the next page, and the entry is passed over until
  // every other entry of the list has had its turn. When every entry is
  // that page, it stays WebInterval seconds as a completed page does.
  void SkipCurrent();

  const std::string& CurrentUrl() const { return current_url_; }
  bool Loading() const { return loading_; }
  std::int32_t ShowTicks() const { return show_ticks_; }
  std::int32_t LoadTicks() const { return load_ticks_; }

 private:
  void ShowNextPage();
  std::int32_t NextIndex();
  std::int32_t RandomIndexOtherThanCurrent();
  std::int32_t IndexAfter(const std::string& entry) const;
  bool IsSkipped(std::int32_t index) const;
  // One more page asked for: the entries passed over have one turn less to
  // wait.
  void CountTurn();

  const TSaverSetting& setting_;
  RandomGenerator& random_;
  Navigate navigate_;

  std::size_t first_entry_ = 0;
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
