/*
 * Checks the window and pages of CoverMonitors over a table of layouts, and each monitor's offset
 * inside the window.
 */
#include "show/show_layout.h"

#include <gtest/gtest.h>

namespace websaver {
namespace {

// Compares all four edges. The tests use it inside EXPECT_TRUE and label each failure with the
// case's description.
bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(CoverMonitors, CoversEveryMonitorWithThePagesOnThePrimary) {
  struct Case {
    const char* what;
    std::vector<Rect> monitors;
    std::size_t primary;
    Rect window;
    Rect pages;
  };
  // Worked case: the union is -1280..1920 by -1024..1080, so the primary at 0,0 lands at 1280,1024
  // and ends at 1920+1280=3200, 1080+1024=2104. Index 5 has no monitor and falls back to the
  // first.
  const Case cases[] = {
      {"one monitor", {{0, 0, 1920, 1080}}, 0, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
      {"primary on the left", {{0, 0, 800, 600}, {800, 0, 1440, 480}}, 0, {0, 0, 1440, 600}, {0, 0, 800, 600}},
      {"primary on the right", {{0, 0, 800, 600}, {800, 0, 1440, 480}}, 1, {0, 0, 1440, 600}, {800, 0, 1440, 480}},
      {"one above, left of the origin",
       {{0, 0, 1920, 1080}, {-1280, -1024, 0, 0}},
       0,
       {-1280, -1024, 1920, 1080},
       {1280, 1024, 3200, 2104}},
      {"a primary that is not there", {{0, 0, 800, 600}, {800, 0, 1600, 600}}, 5, {0, 0, 1600, 600}, {0, 0, 800, 600}},
      {"no monitor", {}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    const ShowLayout layout = CoverMonitors(c.monitors, c.primary);
    EXPECT_TRUE(layout.window == c.window) << c.what;
    EXPECT_TRUE(layout.pages == c.pages) << c.what;
  }
}

TEST(CoverMonitors, GivesEachMonitorsPartOfTheWindowInTheirOrder) {
  const ShowLayout layout = CoverMonitors({{0, 0, 800, 600}, {-1280, -1024, 0, 0}, {800, 0, 1440, 480}}, 0);
  ASSERT_EQ(layout.monitors.size(), 3u);
  // Offsets are taken from the union's corner -1280,-1024, so the primary 0,0..800,600 becomes
  // 1280,1024..2080,1624 and the third's bottom 480 becomes 1504.
  EXPECT_TRUE(layout.monitors[0] == (Rect{1280, 1024, 2080, 1624}));
  EXPECT_TRUE(layout.monitors[1] == (Rect{0, 0, 1280, 1024}));
  EXPECT_TRUE(layout.monitors[2] == (Rect{2080, 1024, 2720, 1504}));
}

}  // namespace
}  // namespace websaver
