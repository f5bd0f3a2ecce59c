#include "show/page_rotation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace websaver {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A show with a browser that only records what it is asked for: the
// entries requested and, with WebPreload, "shown" each time the page loaded
// out of sight is put on screen.
class Rotation {
 public:
  explicit Rotation(ContentList web, bool random = false, int interval = 10, int max_interval = 15,
                    bool preload = false) {
    setting_.Web = std::move(web);
    setting_.WebRandom = random;
    setting_.WebInterval = interval;
    setting_.WebMaxInterval = max_interval;
    setting_.WebPreload = preload;
    random_.Seed(12345);
    rotation_.Start();
  }

  // Ticks until the next request; returns how many ticks that took.
  int TicksToNextRequest(int limit = 100000) {
    const std::size_t before = requests_.size();
    for (int ticks = 1; ticks <= limit; ++ticks) {
      rotation_.Tick();
      if (requests_.size() > before) return ticks;
    }
    return -1;
  }

  // Ticks until the page loaded out of sight is put on screen; returns how
  // many ticks that took.
  int TicksToNextShown(int limit = 100000) {
    const int before = shown_;
    for (int ticks = 1; ticks <= limit; ++ticks) {
      rotation_.Tick();
      if (shown_ > before) return ticks;
    }
    return -1;
  }

  // The page asked for last completes, as the browser reports it.
  void Complete() {
    if (setting_.WebPreload) {
      rotation_.PreloadComplete();
    } else {
      rotation_.DocumentComplete();
    }
  }

  // The page asked for last is given up, as the browser reports it.
  void GiveUp() {
    if (setting_.WebPreload) {
      rotation_.SkipPreloaded();
    } else {
      rotation_.SkipCurrent();
    }
  }

  // Requests `pages` pages, each completing at once.
  std::vector<std::string> Show(int pages) {
    for (int page = 0; page < pages; ++page) {
      TicksToNextRequest();
      Complete();
    }
    return requests_;
  }

  PageRotation& rotation() { return rotation_; }
  const std::vector<std::string>& requests() const { return requests_; }
  int shown() const { return shown_; }

 private:
  TSaverSetting setting_;
  RandomGenerator random_;
  std::vector<std::string> requests_;
  int shown_ = 0;
  PageRotation rotation_{setting_, random_, [this](const std::string& entry) { requests_.push_back(entry); },
                         [this] { ++shown_; }};
};

TEST(PageRotation, FirstTickRequestsTheFirstEntry) {
  Rotation show({"A", "B"});
  EXPECT_EQ(show.TicksToNextRequest(), 1);
  EXPECT_THAT(show.requests(), ElementsAre("A"));
  EXPECT_TRUE(show.rotation().Loading());
  EXPECT_EQ(show.rotation().CurrentUrl(), "A");
}

TEST(PageRotation, ListOrderContinuesAfterTheFirstMatchIgnoringCase) {
  struct Case {
    ContentList web;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {{"A", "B", "C"}, {"A", "B", "C", "A", "B"}},
      {{"A", "B", "A", "C"}, {"A", "B", "A", "B", "A"}},
      {{"http://a/", "B", "HTTP://A/", "C"}, {"http://a/", "B", "HTTP://A/", "B", "HTTP://A/"}},
      {{"only"}, {"only", "only", "only"}},
  };
  for (bool preload : {false, true}) {
    for (const Case& c : cases) {
      Rotation show(c.web, false, 10, 15, preload);
      EXPECT_EQ(show.Show(static_cast<int>(c.shown.size())), c.shown) << "WebPreload " << preload;
    }
  }
}

TEST(PageRotation, ListOrderMayStartAtAnotherEntry) {
  struct Case {
    std::size_t first_entry;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {0, {"A", "B", "C", "A"}},
      {1, {"B", "C", "A", "B"}},
      {2, {"C", "A", "B", "C"}},
      {4, {"B", "C", "A", "B"}},
  };
  for (const Case& c : cases) {
    Rotation show({"A", "B", "C"});
    show.rotation().Start(c.first_entry);
    EXPECT_EQ(show.Show(4), c.shown) << c.first_entry;
  }
}

TEST(PageRotation, StartedAgainItGoesOnAfterThePageShownLast) {
  Rotation show({"A", "B", "C"});
  show.Show(1);
  show.rotation().Start(2);
  EXPECT_THAT(show.Show(1), ElementsAre("A", "B"));
}

TEST(PageRotation, RandomOrderNeverRepeatsTheCurrentEntry) {
  for (bool preload : {false, true}) {
    Rotation show({"A", "A", "B"}, /*random=*/true, 10, 15, preload);
    std::vector<std::string> shown = show.Show(200);
    for (std::size_t i = 1; i < shown.size(); ++i) ASSERT_NE(shown[i], shown[i - 1]) << "at " << i;
  }
}

TEST(PageRotation, RandomOrderReachesEveryEntry) {
  Rotation show({"A", "B", "C", "D"}, /*random=*/true);
  std::vector<std::string> shown = show.Show(200);
  for (const char* entry : {"A", "B", "C", "D"}) {
    EXPECT_NE(std::find(shown.begin(), shown.end(), entry), shown.end()) << entry;
  }
}

TEST(PageRotation, RandomOrderComparesWithLetterCase) {
  Rotation show({"a", "A"}, /*random=*/true);
  EXPECT_THAT(show.Show(4), AnyOf(ElementsAre("a", "A", "a", "A"), ElementsAre("A", "a", "A", "a")));
}

TEST(PageRotation, RandomOrderTakesTheSameEntryWhenAllAreTheCurrentOne) {
  for (ContentList web : {ContentList{"X"}, ContentList{"X", "X"}, ContentList{"X", "X", "X"}}) {
    Rotation show(web, /*random=*/true);
    EXPECT_THAT(show.Show(3), ElementsAre("X", "X", "X"));
  }
}

TEST(PageRotation, CompletedPageStaysIntervalTicksCountedFromCompletion) {
  struct Case {
    int interval;
    int ticks_after_completion;
  };
  // The page is left on the tick after WebInterval x 10 counted ticks.
  for (Case c : {Case{10, 101}, Case{1, 11}, Case{0, 1}, Case{-5, 1}}) {
    Rotation show({"A", "B"}, false, c.interval);
    show.TicksToNextRequest();
    for (int i = 0; i < 30; ++i) show.rotation().Tick();  // loading: not counted as time on screen
    show.rotation().DocumentComplete();
    EXPECT_EQ(show.TicksToNextRequest(), c.ticks_after_completion) << c.interval;
  }
}

TEST(PageRotation, PageStillLoadingIsAbandonedAfterMaxInterval) {
  struct Case {
    int max_interval;
    int ticks_after_request;
  };
  for (Case c : {Case{15, 151}, Case{1, 11}, Case{0, 1}, Case{-3, 1}}) {
    Rotation show({"A", "B"}, false, 10, c.max_interval);
    show.TicksToNextRequest();
    EXPECT_EQ(show.TicksToNextRequest(), c.ticks_after_request) << c.max_interval;
    EXPECT_THAT(show.requests(), ElementsAre("A", "B"));
    EXPECT_EQ(show.rotation().LoadTicks(), 0);
  }
}

TEST(PageRotation, CompletionAfterAbandonKeepsTheNewPagesSchedule) {
  Rotation show({"A", "B"}, false, 1, 1);
  show.TicksToNextRequest();
  show.TicksToNextRequest();  // A abandoned, B requested
  show.rotation().DocumentComplete();
  EXPECT_EQ(show.rotation().ShowTicks(), 0);
  EXPECT_EQ(show.TicksToNextRequest(), 11);
}

TEST(PageRotation, CompletionDuringTheRequestCounts) {
  TSaverSetting setting;
  setting.Web = {"A"};
  setting.WebRandom = false;
  RandomGenerator random;
  PageRotation* self = nullptr;
  PageRotation rotation(setting, random, [&](const std::string&) { self->DocumentComplete(); });
  self = &rotation;
  rotation.Start();
  rotation.Tick();
  EXPECT_FALSE(rotation.Loading());
  EXPECT_EQ(rotation.ShowTicks(), 0);
}

TEST(PageRotation, SkippedPageIsLeftOnTheNextTickWhateverItsState) {
  for (bool completed : {false, true}) {
    Rotation show({"A", "B", "C"});
    show.TicksToNextRequest();
    if (completed) show.rotation().DocumentComplete();
    show.rotation().Tick();
    show.rotation().SkipCurrent();
    EXPECT_EQ(show.TicksToNextRequest(), 1) << completed;
    EXPECT_THAT(show.requests(), ElementsAre("A", "B")) << completed;
    EXPECT_TRUE(show.rotation().Loading()) << completed;
  }
}

TEST(PageRotation, SkippedEntryWaitsUntilEveryOtherHadItsTurn) {
  struct Case {
    ContentList web;
    // The requests, counted from 0, whose page is skipped.
    std::vector<int> skipped;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      // In list order the others' turns come first anyway.
      {{"A", "B", "C"}, {1}, {"A", "B", "C", "A", "B", "C"}},
      {{"A", "B", "C"}, {0, 1}, {"A", "B", "C", "A", "B"}},
      // The same page twice in the list, once in other letters: both wait.
      {{"A", "B", "a", "C"}, {0}, {"A", "B", "B", "B", "a", "B"}},
  };
  for (bool preload : {false, true}) {
    for (const Case& c : cases) {
      Rotation show(c.web, false, 10, 15, preload);
      for (int request = 0; request < static_cast<int>(c.shown.size()); ++request) {
        show.TicksToNextRequest();
        if (std::ranges::find(c.skipped, request) != c.skipped.end()) {
          show.GiveUp();
        } else {
          show.Complete();
        }
      }
      EXPECT_EQ(show.requests(), c.shown) << ::testing::PrintToString(c.web) << " WebPreload " << preload;
    }
  }
}

TEST(PageRotation, PreloadSkipsThePageOutOfSightAndKeepsTheOneOnScreen) {
  Rotation show({"A", "B", "C"}, false, 10, 15, /*preload=*/true);
  show.TicksToNextRequest();
  show.Complete();
  show.TicksToNextShown();  // A on screen, B asked for
  for (int i = 0; i < 20; ++i) show.rotation().Tick();
  show.GiveUp();
  EXPECT_EQ(show.TicksToNextRequest(), 1);
  EXPECT_THAT(show.requests(), ElementsAre("A", "B", "C"));
  EXPECT_EQ(show.rotation().CurrentUrl(), "A");
  show.Complete();
  // A keeps its time: 101 ticks in all, 21 of them gone.
  EXPECT_EQ(show.TicksToNextShown(), 80);
  EXPECT_THAT(show.requests(), ElementsAre("A", "B", "C", "A"));
}

TEST(PageRotation, PreloadSkippedPageWithNoOtherToGiveWayToGoesOnScreenAsItIs) {
  Rotation show({"only"}, false, 10, 15, /*preload=*/true);
  show.TicksToNextRequest();
  show.GiveUp();
  EXPECT_FALSE(show.rotation().Loading());
  EXPECT_EQ(show.TicksToNextShown(), 1);
  EXPECT_THAT(show.requests(), ElementsAre("only", "only"));
}

TEST(PageRotation, PreloadPageGivenUpOnScreenGivesWayToThePageOutOfSight) {
  // Each case: whether the page out of sight has completed, and so the
  // ticks until it goes on screen: the next one, or once its time to load
  // is up (151 ticks from its request, 20 of them gone).
  for (const auto& [completed, ticks] : {std::pair{true, 1}, std::pair{false, 131}}) {
    Rotation show({"A", "B", "C"}, false, 10, 15, /*preload=*/true);
    show.TicksToNextRequest();
    show.Complete();
    show.TicksToNextShown();  // A on screen, B asked for
    if (completed) show.Complete();
    for (int i = 0; i < 20; ++i) show.rotation().Tick();
    show.rotation().SkipCurrent();
    EXPECT_EQ(show.TicksToNextShown(), ticks) << completed;
    EXPECT_EQ(show.rotation().CurrentUrl(), "B") << completed;
    // A is passed over until B and C have had their turns, B's taken when
    // it was asked for.
    show.Complete();
    show.TicksToNextShown();
    EXPECT_THAT(show.requests(), ElementsAre("A", "B", "C", "A")) << completed;
  }
}

TEST(PageRotation, PreloadPageGivenUpOnScreenGivesWayWhateverItsInterval) {
  Rotation show({"A", "B"}, false, std::numeric_limits<std::int32_t>::max(), 15, /*preload=*/true);
  show.TicksToNextRequest();
  show.Complete();
  show.TicksToNextShown();
  show.Complete();
  show.rotation().SkipCurrent();
  EXPECT_EQ(show.TicksToNextShown(), 1);
  EXPECT_EQ(show.rotation().CurrentUrl(), "B");
}

TEST(PageRotation, PreloadPageGivenUpOnScreenWithNoOtherToGiveWayToKeepsItsTime) {
  Rotation show({"only"}, false, 10, 15, /*preload=*/true);
  show.TicksToNextRequest();
  show.Complete();
  show.TicksToNextShown();  // on screen, and asked for again out of sight
  show.Complete();
  for (int i = 0; i < 20; ++i) show.rotation().Tick();
  show.rotation().SkipCurrent();
  EXPECT_EQ(show.TicksToNextShown(), 81);
}

TEST(PageRotation, SkippedPageWithNoOtherToGiveWayToStaysItsInterval) {
  for (bool random : {false, true}) {
    for (const ContentList& web : {ContentList{"only"}, ContentList{"X", "x"}}) {
      Rotation show(web, random, /*interval=*/10);
      show.TicksToNextRequest();
      show.rotation().SkipCurrent();
      EXPECT_FALSE(show.rotation().Loading());
      EXPECT_EQ(show.TicksToNextRequest(), 101) << web.size() << random;
    }
  }
}

TEST(PageRotation, RandomOrderDrawsNoSkippedEntryUntilEveryOtherHadItsTurn) {
  Rotation show({"A", "B", "C", "D"}, /*random=*/true);
  for (int round = 0; round < 200; ++round) {
    show.TicksToNextRequest();
    const std::string skipped = show.rotation().CurrentUrl();
    show.rotation().SkipCurrent();
    for (int turn = 0; turn < 3; ++turn) {
      show.TicksToNextRequest();
      ASSERT_NE(show.rotation().CurrentUrl(), skipped) << "round " << round << ", turn " << turn;
      show.rotation().DocumentComplete();
    }
  }
}

TEST(PageRotation, RandomOrderDrawsASkippedEntryWhenNoOtherIsLeft) {
  Rotation show({"A", "A", "B"}, /*random=*/true);
  show.TicksToNextRequest();
  if (show.rotation().CurrentUrl() == "B") show.TicksToNextRequest();
  ASSERT_EQ(show.rotation().CurrentUrl(), "A");
  show.rotation().SkipCurrent();
  show.TicksToNextRequest();
  ASSERT_EQ(show.rotation().CurrentUrl(), "B");
  // Every entry but the current one is skipped: one of them all the same.
  show.rotation().SkipCurrent();
  show.TicksToNextRequest();
  EXPECT_EQ(show.rotation().CurrentUrl(), "A");
}

TEST(PageRotation, SkipsAreForgottenWhenTheRotationStartsAgain) {
  Rotation show({"A", "B", "C"}, /*random=*/true);
  show.Show(1);
  const std::string skipped = show.rotation().CurrentUrl();
  show.rotation().SkipCurrent();
  show.rotation().Start();
  bool drawn = false;
  for (int request = 0; request < 50 && !drawn; ++request) {
    show.TicksToNextRequest();
    drawn = show.rotation().CurrentUrl() == skipped;
    show.rotation().DocumentComplete();
  }
  EXPECT_TRUE(drawn);
}

TEST(PageRotation, SkipBeforeTheFirstRequestChangesNothing) {
  Rotation show({"A", "B"});
  show.rotation().SkipCurrent();
  EXPECT_THAT(show.Show(3), ElementsAre("A", "B", "A"));
}

TEST(PageRotation, EmptyListNeverNavigates) {
  for (bool preload : {false, true}) {
    Rotation show({}, false, 10, 15, preload);
    EXPECT_EQ(show.TicksToNextRequest(1000), -1);
    EXPECT_THAT(show.requests(), IsEmpty());
    EXPECT_EQ(show.shown(), 0);
    EXPECT_EQ(show.rotation().ShowTicks(), -1);
  }
}

TEST(PageRotation, PreloadAsksForTheFirstPageOnTheFirstTickAndShowsItOnceComplete) {
  Rotation show({"A", "B"}, false, 10, 15, /*preload=*/true);
  EXPECT_EQ(show.TicksToNextRequest(), 1);
  EXPECT_THAT(show.requests(), ElementsAre("A"));
  EXPECT_EQ(show.rotation().CurrentUrl(), "");
  for (int i = 0; i < 30; ++i) show.rotation().Tick();
  EXPECT_EQ(show.shown(), 0);
  show.Complete();
  // On screen on the next tick, and the next entry asked for on the same.
  EXPECT_EQ(show.TicksToNextShown(), 1);
  EXPECT_THAT(show.requests(), ElementsAre("A", "B"));
  EXPECT_EQ(show.rotation().CurrentUrl(), "A");
  EXPECT_EQ(show.rotation().ShowTicks(), 0);
  EXPECT_TRUE(show.rotation().Loading());
}

TEST(PageRotation, PreloadShowsTheFirstPageAsItIsAfterMaxInterval) {
  for (int max_interval : {15, 1, 0}) {
    Rotation show({"A", "B"}, false, 10, max_interval, /*preload=*/true);
    show.TicksToNextRequest();
    EXPECT_EQ(show.TicksToNextShown(), max_interval * 10 + 1) << max_interval;
    EXPECT_THAT(show.requests(), ElementsAre("A", "B"));
  }
}

TEST(PageRotation, PreloadCountsEachPagesTimeFromWhenItIsShown) {
  struct Case {
    int interval;
    int max_interval;
    int next_completes_after;  // ticks after its request; -1 never
    int ticks_on_screen;       // from one page shown to the next
  };
  const Case cases[] = {
      // Ready in time: the page stays WebInterval x 10 + 1 ticks.
      {10, 15, 0, 101},
      {10, 15, 60, 101},
      {1, 15, 0, 11},
      {0, 15, 0, 1},
      {-5, 15, 0, 1},
      // Late: shown on the tick after it completes.
      {1, 15, 30, 31},
      {0, 15, 5, 6},
      // Never complete: shown WebMaxInterval after its request, or at the
      // end of the page before when that comes later.
      {1, 2, -1, 21},
      {10, 2, -1, 101},
      {1, 0, -1, 11},
      {0, 0, -1, 1},
  };
  for (const Case& c : cases) {
    Rotation show({"A", "B"}, false, c.interval, c.max_interval, /*preload=*/true);
    show.TicksToNextRequest();
    show.Complete();
    show.TicksToNextShown();  // A on screen, B asked for
    int ticks = 0;
    while (ticks < 100000) {
      if (ticks == c.next_completes_after) show.Complete();
      show.rotation().Tick();
      ++ticks;
      if (show.shown() == 2) break;
    }
    EXPECT_EQ(ticks, c.ticks_on_screen) << c.interval << " " << c.max_interval << " " << c.next_completes_after;
    EXPECT_THAT(show.requests(), ElementsAre("A", "B", "A"));
  }
}

TEST(PageRotation, PreloadIgnoresTheCompletionOfThePageOnScreen) {
  Rotation show({"A", "B"}, false, 1, 2, /*preload=*/true);
  show.TicksToNextRequest();
  show.Complete();
  show.TicksToNextShown();
  // A frame of A completing says nothing of B, still loading.
  show.rotation().DocumentComplete();
  EXPECT_TRUE(show.rotation().Loading());
  EXPECT_EQ(show.TicksToNextShown(), 21);
}

TEST(PageRotation, PreloadStartedAgainAsksAfresh) {
  Rotation show({"A", "B", "C"}, false, 10, 15, /*preload=*/true);
  show.TicksToNextRequest();
  show.Complete();
  show.TicksToNextShown();  // A on screen, B asked for
  show.rotation().Start(2);
  EXPECT_EQ(show.TicksToNextRequest(), 1);
  EXPECT_THAT(show.requests(), ElementsAre("A", "B", "B"));
  EXPECT_EQ(show.rotation().ShowTicks(), -1);
}

TEST(PageRotation, HugeIntervalsDoNotOverflow) {
  Rotation show({"A", "B"}, false, 2147483647, 2147483647);
  show.TicksToNextRequest();
  EXPECT_EQ(show.TicksToNextRequest(5000), -1);
  EXPECT_EQ(show.rotation().LoadTicks(), 5000);
}

}  // namespace
}  // namespace websaver
