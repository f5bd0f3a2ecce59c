/*
 * Checks the exact flag words for the default settings, for each single Web* change, and with all
 * of them off. It also checks that a second application changes nothing, and that bits no setting
 * governs survive.
 */
#include "show/browser_options.h"

#include <gtest/gtest.h>

#include <functional>

namespace websaver {
namespace {

// `change` edits a default TSaverSetting. The expected words are raw hex, so a wrong constant in
// the header shows up too.
struct Case {
  const char* name;
  std::function<void(TSaverSetting&)> change;
  std::uint32_t download;
  std::uint32_t user_interface;
  bool offline;
};

TEST(BrowserOptions, FlagsFollowTheWebSettings) {
  // Worked defaults: 0x40000070 is SILENT 0x40000000 plus images 0x10, videos 0x20 and sounds
  // 0x40. The UI word 0x0C is SCROLL_NO 8 plus NO3DBORDER 4. "no scripts" adds 0x80 and 0x100.
  // "offline" adds 0x10000000 and 0x80000000, giving 0xD0000070.
  const Case cases[] = {
      {"defaults", [](TSaverSetting&) {}, 0x40000070, 0x0000000C, false},
      {"no images", [](TSaverSetting& s) { s.WebImage = false; }, 0x40000060, 0x0000000C, false},
      {"no sounds", [](TSaverSetting& s) { s.WebSound = false; }, 0x40000030, 0x0000000C, false},
      {"no videos", [](TSaverSetting& s) { s.WebVideo = false; }, 0x40000050, 0x0000000C, false},
      {"no scripts", [](TSaverSetting& s) { s.WebScript = false; }, 0x400001F0, 0x0000000C, false},
      {"no ActiveX", [](TSaverSetting& s) { s.WebActiveX = false; }, 0x40000670, 0x0000000C, false},
      {"offline", [](TSaverSetting& s) { s.WebOffline = true; }, 0xD0000070, 0x0000000C, true},
      {"scroll bars", [](TSaverSetting& s) { s.WebHideScrollBar = false; }, 0x40000070, 0x00000004, false},
      {"3-D border", [](TSaverSetting& s) { s.WebFlatBorder = false; }, 0x40000070, 0x00000008, false},
      {"everything off",
       [](TSaverSetting& s) {
         s.WebImage = s.WebSound = s.WebVideo = s.WebScript = s.WebActiveX = false;
         s.WebHideScrollBar = s.WebFlatBorder = false;
       },
       0x40000780, 0x00000000, false},
  };
  for (const Case& c : cases) {
    TSaverSetting setting;
    c.change(setting);
    BrowserOptions options = ApplyBrowserOptions(BrowserOptions{}, setting);
    EXPECT_EQ(options.DownloadOptions, c.download) << c.name;
    EXPECT_EQ(options.UserInterfaceOptions, c.user_interface) << c.name;
    EXPECT_EQ(options.Offline, c.offline) << c.name;
  }
}

TEST(BrowserOptions, AppliedAgainToTheSameBrowserGivesTheSameValues) {
  TSaverSetting setting;
  setting.WebScript = false;
  BrowserOptions once = ApplyBrowserOptions(BrowserOptions{}, setting);
  EXPECT_EQ(ApplyBrowserOptions(once, setting), once);
}

TEST(BrowserOptions, FlagsNoSettingGovernsKeepTheirValue) {
  BrowserOptions start;
  // 0x1000 is a download bit that no setting touches, so it must come back set.
  start.DownloadOptions |= 0x00001000;
  start.UserInterfaceOptions = 0x00000100;
  BrowserOptions options = ApplyBrowserOptions(start, TSaverSetting{});
  // The default result 0x40000070 with 0x1000 kept. The UI word is the kept 0x100 plus 0x0C from
  // the default settings.
  EXPECT_EQ(options.DownloadOptions, 0x40001070u);
  EXPECT_EQ(options.UserInterfaceOptions, 0x0000010Cu);
}

}  // namespace
}  // namespace websaver
