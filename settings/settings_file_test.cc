/*
 * Tests settings_file.cc against real files in a temporary folder and a fake registry. The fixture
 * places a saver "Web Show" in savers/ and points its registry key at builder/. Load writes the
 * settings text beside the program and runs the full start-up load, so most tests check one field
 * of the result. The tests cover locating, value forms and ranges, transitions, background image
 * names and saving. The save tests read the written file back byte for byte or through
 * ReadSettings.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/ini_document.h"
#include "testing/fake_registry.h"
#include "testing/run_in_child.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using testing::FakeRegistry;
using testing::ReadFileOrFail;
using testing::TempDir;

// The 75 keys a save writes, in the order a new file gets them.
const char* const kWrittenKeys[] = {"[Set]",
                                    "StetchImage",
                                    "RandomImage",
                                    "AllowReverseTransition",
                                    "ClearOldImage",
                                    "PlayMusic",
                                    "RandomMusic",
                                    "LoopMusic",
                                    "ImageInterval",
                                    "BackgroundColor",
                                    "EffectSpeed2",
                                    "PicturePath",
                                    "MusicPath",
                                    "MouseMove",
                                    "MousePress",
                                    "KeyboardPress",
                                    "ShowCursor",
                                    "OnlyEscKeyExit",
                                    "FlashRandom",
                                    "FlashMute",
                                    "FlashSize",
                                    "FlashQuality",
                                    "FlashColor",
                                    "FlashStopTime",
                                    "FlashDownloadTime",
                                    "VideoRandom",
                                    "VideoMute",
                                    "VideoSize",
                                    "VideoDownloadTime",
                                    "VideoShowStatus",
                                    "VideoPreview",
                                    "FlashPreview",
                                    "WebRandom",
                                    "WebImage",
                                    "WebSound",
                                    "WebVideo",
                                    "WebScript",
                                    "WebActiveX",
                                    "WebOffline",
                                    "WebHideScrollBar",
                                    "WebFlatBorder",
                                    "WebStopPopup",
                                    "WebInterval",
                                    "WebMaxInterval",
                                    "WebShowStatus",
                                    "RandomPosition",
                                    "ScrName",
                                    "BuildName",
                                    "BuildAuthor",
                                    "BuildWebsite",
                                    "BuildEmail",
                                    "nagText",
                                    "IconFile",
                                    "ImageEncrypt",
                                    "HideQuorvelText",
                                    "Build_NotCreateIcons",
                                    "Build_DisableSetupPrompt",
                                    "Build_AddPassword",
                                    "Build_AddNagWindow",
                                    "NoUserSetting",
                                    "Back_Mode_UseColor",
                                    "Back_Image_UseTiled",
                                    "Back_Image_Filename",
                                    "Back_Image_Path",
                                    "MediaPlayerMp3",
                                    "",
                                    "[Caption]",
                                    "ForceHide",
                                    "Position",
                                    "X",
                                    "Y",
                                    "FontName",
                                    "FontSize",
                                    "FontColor",
                                    "FontBold",
                                    "FontItalic",
                                    "FontUnderline",
                                    "FontStrikeout"};

// A saver "Web Show" in <temp>/savers/, its builder installed in
// <temp>/builder/ as the registry says.
class SettingsFileTest : public ::testing::Test {
 protected:
  // The registry value has no final '/'; LocateSettings adds one, so InstallationFolder equals
  // builder_.
  SettingsFileTest() {
    savers_ = dir_.MakeFolder("savers");
    builder_ = dir_.MakeFolder("builder");
    registry_.SetString("Software\\Tamsoria\\Web Show", "", builder_.substr(0, builder_.size() - 1));
  }

  // No user config folder is given, so the save file is always the one beside the program. pro/
  // and plain/ do not exist unless a test makes them.
  SettingsSources Sources(const std::string& program = "Web Show") const {
    return SettingsSources{savers_ + program, registry_, dir_.Path() + "pro/", dir_.Path() + "plain/"};
  }

  // The text becomes the file beside the program, which is then both the settings file and the
  // save file.
  LoadedSettings Load(const std::string& settings_text) {
    dir_.WriteFile("savers/Web Show.002", settings_text);
    RandomGenerator random;
    return LoadSettingsAndContent(Sources(), random);
  }

  TempDir dir_;
  std::string savers_;
  std::string builder_;
  FakeRegistry registry_;
};

TEST_F(SettingsFileTest, LocatesTheFileBesideTheProgramUnderItsName) {
  // The ".scr" extension is dropped from the saver name, and the folder keeps its final '/'.
  SettingsLocation location = LocateSettings(Sources("Web Show.scr"));
  EXPECT_EQ(location.ProgramFolder, savers_);
  EXPECT_EQ(location.SaverName, "Web Show");
  EXPECT_EQ(location.SettingsFile, savers_ + "Web Show.002");
  EXPECT_EQ(location.SaveFile, location.SettingsFile);
  EXPECT_EQ(location.InstallationFolder, builder_);
}

TEST_F(SettingsFileTest, ShortAliasTakesTheNameOfAMatchingSettingsFile) {
  dir_.WriteFile("savers/WebShow2.002", "");
  // The alias has no file of its own, so "WEBSHO*.002" is listed, and the upper-case prefix
  // matches the mixed-case "WebShow2.002".
  EXPECT_EQ(LocateSettings(Sources("WEBSHO~1.SCR")).SaverName, "WebShow2");
  // With no match, the alias keeps its name, and the file beside the program is chosen even though
  // it does not exist.
  EXPECT_EQ(LocateSettings(Sources("OTHER~1.SCR")).SettingsFile, savers_ + "OTHER~1.002");
}

TEST_F(SettingsFileTest, SaverWhoseNameHoldsATildeFindsItsOwnFile) {
  struct Case {
    const char* program;
    std::vector<std::string> files;  // in the program folder
    const char* saver_name;
  };
  // Every file here also matches "Web*.002", in the order the file system lists them.
  const std::vector<std::string> others = {"Web A.002", "Web B.002", "Web C.002", "Web D.002"};
  std::vector<std::string> with_own = others;
  with_own.push_back("Web~Show.002");
  const Case cases[] = {
      {"Web~Show", with_own, "Web~Show"},        // its own file, before four that match
      {"Web~Show.scr", with_own, "Web~Show"},    // the same, started with an extension
      {"WEB~1.SCR", {"Web A.002"}, "Web A"},     // no file of its own: the short-alias rule
      {"Web~Show", {"Web A.002"}, "Web A"},      // the same for a long name
      {"Nothing~Here", others, "Nothing~Here"},  // no match at all
  };
  // Each case writes its files and removes them afterwards, so one case's files never decide
  // another's result.
  for (const Case& c : cases) {
    for (const std::string& file : c.files) dir_.WriteFile("savers/" + file, "");
    const SettingsLocation location = LocateSettings(Sources(c.program));
    EXPECT_EQ(location.SaverName, c.saver_name) << c.program;
    EXPECT_EQ(location.SettingsFile, savers_ + c.saver_name + ".002") << c.program;
    for (const std::string& file : c.files) std::filesystem::remove(savers_ + file);
  }
}

TEST_F(SettingsFileTest, InstallationFolderFallbacks) {
  struct Case {
    const char* description;
    std::function<void(FakeRegistry&)> registry;
    bool pro_folder_exists;
    std::string expected;  // relative to the temp folder, or absolute
  };
  const Case cases[] = {
      {"the saver's own key", [](FakeRegistry& r) { r.SetString("Software\\Tamsoria\\Web Show", "", "/opt/own"); },
       false, "/opt/own/"},
      {"a value ending in '/' still gets one",
       [](FakeRegistry& r) { r.SetString("Software\\Tamsoria\\Web Show", "", "/opt/own/"); }, false, "/opt/own//"},
      {"the builder's key", [](FakeRegistry& r) { r.SetString("Software\\Tamsoria\\VexoPro", "", "/opt/vexo"); }, false,
       "/opt/vexo/"},
      {"the saver's key wins, even when empty",
       [](FakeRegistry& r) {
         // The saver's key exists but has no value, giving "/". That is under 3 characters, so the
         // builder's key is never read and the fallback gives plain/.
         r.AddKey("Software\\Tamsoria\\Web Show");
         r.SetString("Software\\Tamsoria\\VexoPro", "", "/opt/vexo");
       },
       false, "plain/"},
      {"no key, the pro folder exists", [](FakeRegistry&) {}, true, "pro/"},
      {"no key, no pro folder", [](FakeRegistry&) {}, false, "plain/"},
      {"a two-character value", [](FakeRegistry& r) { r.SetString("Software\\Tamsoria\\Web Show", "", "/a"); }, false,
       "/a/"},
      {"a one-character value", [](FakeRegistry& r) { r.SetString("Software\\Tamsoria\\Web Show", "", "a"); }, false,
       "plain/"},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder and registry, since the fixture's registry key for the saver
    // would otherwise decide every case.
    TempDir dir;
    FakeRegistry registry;
    c.registry(registry);
    if (c.pro_folder_exists) dir.MakeFolder("pro");
    SettingsSources sources{dir.Path() + "Web Show", registry, dir.Path() + "pro/", dir.Path() + "plain/"};
    // An expected value starting with '/' is an absolute registry value; any other lies under this
    // case's temporary folder.
    std::string expected = c.expected.front() == '/' ? c.expected : dir.Path() + c.expected;
    EXPECT_EQ(LocateSettings(sources).InstallationFolder, expected) << c.description;
  }
}

TEST_F(SettingsFileTest, MissingFileGivesEveryDefault) {
  RandomGenerator random;
  LoadedSettings loaded = LoadSettingsAndContent(Sources(), random);
  const TSaverSetting& s = loaded.setting;
  TSaverSetting defaults;
  EXPECT_EQ(s.WebInterval, 10);
  EXPECT_EQ(s.WebMaxInterval, 15);
  EXPECT_EQ(s.WebMonitors, 0);
  EXPECT_FALSE(s.WebPreload);
  EXPECT_TRUE(s.WebRandom);
  EXPECT_TRUE(s.PlayMusic);
  EXPECT_EQ(s.ScrName, "Screensaver Setting");
  EXPECT_EQ(s.FontName, "MS Sans Serif");
  EXPECT_EQ(s.FontColor, 16777215);
  // Even with no file, Back_Image_Path comes from the installation folder the registry names.
  EXPECT_EQ(s.Back_Image_Path, builder_ + "background/");
  EXPECT_EQ(s.Back_Image_Filename, "");
  EXPECT_TRUE(s.Web.empty() && s.Music.empty() && s.Pictures.empty() && s.Flash.empty() && s.Video.empty());
  // 128 bits minus bit 0 and bits 119 to 122 leaves 123 on.
  EXPECT_EQ(s.Transitions.count(), 123u);
  EXPECT_FALSE(s.Transitions[0]);
  for (int n = 119; n <= 122; ++n) EXPECT_FALSE(s.Transitions[n]) << n;
  EXPECT_TRUE(s.Transitions[1] && s.Transitions[118] && s.Transitions[123] && s.Transitions[127]);
}

TEST_F(SettingsFileTest, UnusableSettingsFileGivesDefaults) {
  struct Case {
    const char* description;
    std::function<void(const std::string& path)> make;
  };
  // Each case puts something that is not a usable text file where the settings file should be: a
  // folder, a FIFO, 12 bytes of mixed binary, or a link to a device. The explicit length keeps the
  // NUL bytes in the string.
  const Case cases[] = {
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
      {"garbage",
       [](const std::string& path) { std::ofstream(path) << std::string("\0\xff[Set\0]\x01=\n==\r\r", 12); }},
      {"a link to a device", [](const std::string& path) { (void)symlink("/dev/zero", path.c_str()); }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    FakeRegistry registry;
    c.make(dir.Path() + "Web Show.002");
    RandomGenerator random;
    // Only the program path and registry are given, so no configuration folder is searched, and
    // this case's file beside the program is the one tried.
    LoadedSettings loaded = LoadSettingsAndContent(SettingsSources{dir.Path() + "Web Show", registry}, random);
    EXPECT_EQ(loaded.setting.WebInterval, 10) << c.description;
    EXPECT_EQ(loaded.setting.ScrName, "Screensaver Setting") << c.description;
    EXPECT_TRUE(loaded.setting.Web.empty()) << c.description;
  }
}

TEST_F(SettingsFileTest, UnreadableSettingsFileGivesDefaults) {
  std::string file = dir_.WriteFile("savers/Web Show.002", "[Set]\nWebInterval=5\n");
  // The folder is opened to others so that the unprivileged child can reach the file, while mode 0
  // keeps the file itself from being read.
  chmod(dir_.Path().c_str(), 0755);
  chmod(file.c_str(), 0);
  // The child drops root first, because root could read the file anyway; 255 means dropping failed
  // and makes the check below fail. The file says 5 and the default is 10, so 10 shows the read
  // failed quietly.
  int interval = testing::RunInChild([&] {
    if (!testing::DropRootPrivileges()) return 255;
    RandomGenerator random;
    return LoadSettingsAndContent(Sources(), random).setting.WebInterval;
  });
  EXPECT_EQ(interval, 10);
}

TEST_F(SettingsFileTest, ReadsValueForms) {
  const TSaverSetting s = Load(
                              "[Set]\n"
                              "WebInterval=0x1E\n"
                              "PlayMusic=yes\n"
                              "LoopMusic=2\n"
                              "WebRandom=0\n"
                              "WebMaxInterval=lots\n"
                              "ScrName=\n"
                              "nagText=  Bye = see you  \n"
                              "[caption]\n"
                              "x=-5\n"
                              "FontName=Arial\n")
                              .setting;
  // "0x1E" is read as hexadecimal: 30.
  EXPECT_EQ(s.WebInterval, 30);
  EXPECT_TRUE(s.PlayMusic);
  EXPECT_TRUE(s.LoopMusic);
  // WebRandom defaults to true, so false here shows the 0 was read.
  EXPECT_FALSE(s.WebRandom);
  // "lots" is not a number, so the default 15 stays.
  EXPECT_EQ(s.WebMaxInterval, 15);
  // A key present with an empty value reads as empty, not as its default.
  EXPECT_EQ(s.ScrName, "");
  // Spaces around the value are trimmed, and every '=' after the first stays part of it.
  EXPECT_EQ(s.nagText, "Bye = see you");
  // Section and key names match without regard to case: "[caption]" and "x" find X.
  EXPECT_EQ(s.X, -5);
  EXPECT_EQ(s.FontName, "Arial");
}

TEST_F(SettingsFileTest, CodesOutsideTheirRangeReadAsZero) {
  struct Case {
    std::int32_t TSaverSetting::*field;
    std::string text;
    std::int32_t read;
  };
  // Position accepts 0 to 5, and WebMonitors 0 to 2. Anything outside, unreadable, missing or in
  // the wrong section reads as 0. When a key appears twice, its first line counts.
  const Case cases[] = {
      {&TSaverSetting::Position, "[Caption]\nPosition=0\n", 0},
      {&TSaverSetting::Position, "[Caption]\nPosition=1\n", 1},
      {&TSaverSetting::Position, "[Caption]\nPosition=5\n", 5},
      {&TSaverSetting::Position, "[Caption]\nPosition=6\n", 0},
      {&TSaverSetting::Position, "[Caption]\nPosition=7\n", 0},
      {&TSaverSetting::Position, "[Caption]\nPosition=-1\n", 0},
      {&TSaverSetting::Position, "[Caption]\nPosition=x\n", 0},
      {&TSaverSetting::WebMonitors, "", 0},
      {&TSaverSetting::WebMonitors, "[Set]\nWebInterval=5\n", 0},
      {&TSaverSetting::WebMonitors, "[Set]\nWebMonitors=0\n", 0},
      {&TSaverSetting::WebMonitors, "[Set]\nWebMonitors=1\n", 1},
      {&TSaverSetting::WebMonitors, "[Set]\r\nWebMonitors=2\r\n", 2},
      {&TSaverSetting::WebMonitors, "[set]\n  webmonitors \t=  2 \n", 2},
      {&TSaverSetting::WebMonitors, "[Set]\nWEBMONITORS=0x1\n", 1},
      {&TSaverSetting::WebMonitors, "[Set]\nWebMonitors=3\n", 0},
      {&TSaverSetting::WebMonitors, "[Set]\nWebMonitors=-1\n", 0},
      {&TSaverSetting::WebMonitors, "[Set]\nWebMonitors=$FFFFFFFF\n", 0},
      {&TSaverSetting::WebMonitors, "[Set]\nWebMonitors=2147483647\n", 0},
      {&TSaverSetting::WebMonitors, "[Set]\nWebMonitors=99999999999\n", 0},
      {&TSaverSetting::WebMonitors, "[Set]\nWebMonitors=two\n", 0},
      {&TSaverSetting::WebMonitors, "[Set]\nWebMonitors=2 monitors\n", 0},
      {&TSaverSetting::WebMonitors, "[Set]\nWebMonitors=\n", 0},
      {&TSaverSetting::WebMonitors, "[Set]\nWebMonitors\n", 0},
      {&TSaverSetting::WebMonitors, "[Caption]\nWebMonitors=2\n", 0},
      {&TSaverSetting::WebMonitors, "[Set]\nWebMonitors=1\nWebMonitors=2\n", 1},
  };
  for (const Case& c : cases) {
    // Each case loads its own text through the fixture, overwriting the previous case's file.
    EXPECT_EQ(Load(c.text).setting.*c.field, c.read) << c.text;
  }
}

TEST_F(SettingsFileTest, WebPreloadReadsAsTheOtherSwitches) {
  struct Case {
    std::string text;
    bool read;
  };
  // Nonzero numbers, hexadecimal included, read as true; "yes" and an empty value read as false,
  // the default.
  const Case cases[] = {
      {"", false},
      {"[Set]\nWebInterval=5\n", false},
      {"[Set]\nWebPreload=0\n", false},
      {"[Set]\nWebPreload=1\n", true},
      {"[set]\r\n  webpreload \t=  1 \r\n", true},
      {"[Set]\nWEBPRELOAD=0x1\n", true},
      {"[Set]\nWebPreload=2\n", true},
      {"[Set]\nWebPreload=yes\n", false},
      {"[Set]\nWebPreload=\n", false},
      {"[Caption]\nWebPreload=1\n", false},
      {"[Set]\nWebPreload=1\nWebPreload=0\n", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.text).setting.WebPreload, c.read) << c.text;
  }
}

TEST_F(SettingsFileTest, MemoryLimitOutsideItsRangeReadsAsItsDefault) {
  struct Case {
    std::string text;
    std::int32_t read;
  };
  // Both bounds are inclusive. Any value outside them, including one too large for 32 bits, takes
  // the default 1024 rather than the nearest bound.
  const Case cases[] = {
      {"", 1024},
      {"[Set]\nWebMemoryLimit=512\n", 512},
      {"[set]\n  webmemorylimit \t=  2048 \n", 2048},
      {"[Set]\r\nWebMemoryLimit=0x200\r\n", 512},
      {"[Set]\nWebMemoryLimit=128\n", kLeastWebMemoryLimit},
      {"[Set]\nWebMemoryLimit=65536\n", kMostWebMemoryLimit},
      {"[Set]\nWebMemoryLimit=127\n", 1024},
      {"[Set]\nWebMemoryLimit=65537\n", 1024},
      {"[Set]\nWebMemoryLimit=0\n", 1024},
      {"[Set]\nWebMemoryLimit=-512\n", 1024},
      {"[Set]\nWebMemoryLimit=99999999999\n", 1024},
      {"[Set]\nWebMemoryLimit=512 MiB\n", 1024},
      {"[Set]\nWebMemoryLimit=\n", 1024},
      {"[Caption]\nWebMemoryLimit=512\n", 1024},
      {"[Set]\nWebMemoryLimit=300\nWebMemoryLimit=400\n", 300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.text).setting.WebMemoryLimit, c.read) << c.text;
  }
}

TEST_F(SettingsFileTest, TransitionKeysSwitchTransitionsOff) {
  // A false key clears the bit equal to its number divided by 3. The file turns off 10, 3 and 127;
  // with the five bits off by default, that leaves 128 - 8 = 120 on.
  const TSaverSetting s = Load(
                              "[Transitions]\n"
                              "30=0\n"   // 10 off
                              "31=1\n"   // 10 again, but true never switches on
                              "abc=0\n"  // not a number: skipped
                              "-3=0\n"   // -1: ignored
                              "0=0\n"    // 0: never on anyway
                              "362=0\n"  // 120: already off
                              "9=no\n"   // not a number: default false, so 3 off
                              "3=1\n"
                              "384=0\n"   // 128: outside the set
                              "381=0\n")  // 127 off
                              .setting;
  EXPECT_FALSE(s.Transitions[10]);
  EXPECT_FALSE(s.Transitions[3]);
  EXPECT_TRUE(s.Transitions[1]);
  EXPECT_FALSE(s.Transitions[127]);
  EXPECT_EQ(s.Transitions.count(), 120u);
}

TEST_F(SettingsFileTest, BackgroundImageNamesBecomeAbsolute) {
  struct Case {
    const char* stored;
    std::string read;
  };
  // Relative names gain the builder_ prefix. A name starting with '/', any name holding a ':', and
  // an empty name stay as stored.
  const Case cases[] = {
      {"sky.jpg", builder_ + "sky.jpg"},
      {"pics/sky.jpg", builder_ + "pics/sky.jpg"},
      {"/pics/sky.jpg", "/pics/sky.jpg"},
      // Made on Windows: a drive letter makes a name absolute there.
      {"C:\\x\\sky.jpg", "C:\\x\\sky.jpg"},
      {"c:/x/sky.jpg", "c:/x/sky.jpg"},
      {"D:sky.jpg", "D:sky.jpg"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(std::string("[Set]\nBack_Image_Filename=") + c.stored + "\n").setting.Back_Image_Filename, c.read)
        << c.stored;
  }
  // A stored Back_Image_Path replaces the default built from the installation folder.
  EXPECT_EQ(Load("[Set]\nBack_Image_Path=/elsewhere/\n").setting.Back_Image_Path, "/elsewhere/");
}

TEST_F(SettingsFileTest, SaveWritesADriveLetterImageBackAsItWasRead) {
  // ReadSettings kept these names as stored, so a save writes back the same bytes. The existing
  // line, the first of the file, keeps its place.
  for (const char* stored : {"C:\\Users\\ann\\sky.jpg", "c:/x/sky.jpg"}) {
    LoadedSettings loaded = Load(std::string("[Set]\r\nBack_Image_Filename=") + stored + "\r\n");
    ASSERT_EQ(WriteSettings(loaded.setting, loaded.location), std::nullopt);
    const std::string text = ReadFileOrFail(loaded.location.SettingsFile);
    EXPECT_TRUE(text.starts_with(std::string("[Set]\r\nBack_Image_Filename=") + stored + "\r\n")) << text;
  }
}

// Gives, for each line, the text before its first '=' with any final CR removed. A line without
// '=', such as a section header or a blank line, comes back whole.
std::vector<std::string> KeyLines(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    names.push_back(line.substr(0, line.find('=')));
  }
  return names;
}

// kWrittenKeys holds 78 lines: "[Set]", its 64 keys, a blank line, "[Caption]" and its 11 keys. In
// kSettingKeys the Caption keys sit among the Set keys, yet the file shows them last.
// ApplyIniWrites puts each missing key under its own section, and Caption is created after Set
// because the first write goes to Set.
TEST_F(SettingsFileTest, NewFileGetsThe75KeysInOrder) {
  TSaverSetting setting;
  const SettingsLocation location = LocateSettings(Sources());
  // Without a user config folder, the save file is the one beside the program.
  ASSERT_EQ(location.SaveFile, savers_ + "Web Show.002");
  ASSERT_EQ(WriteSettings(setting, location), std::nullopt);
  std::string text = ReadFileOrFail(location.SaveFile);
  EXPECT_EQ(KeyLines(text), std::vector<std::string>(std::begin(kWrittenKeys), std::end(kWrittenKeys)));
  // An empty text has no line end of its own, so the new file uses CRLF throughout.
  EXPECT_NE(text.find("\r\nWebInterval=10\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nFontName=MS Sans Serif\r\n"), std::string::npos);
  // Booleans are written as 1 and 0.
  EXPECT_NE(text.find("\r\nWebShowStatus=1\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, SaveUpdatesInPlaceAndKeepsEverythingElse) {
  // The old text holds every kind of line a save must keep: a comment, a transition, read-only
  // keys, an unknown key, a hexadecimal value and content sections.
  std::string old_text =
      "; Web Show, made by the builder\r\n"
      "[Transitions]\r\n30=0\r\n"
      "[Set]\r\nAuthor=Someone\r\nWebsite=http://example.com/\r\nWebInterval=0x1E\r\nUnknownKey=kept\r\n"
      "WebMonitors=7\r\nWebPreload=1\r\nWebMemoryLimit=300\r\nScrEmail=a@b.c\r\n"
      "\r\n[Web]\r\nhttp://example.com/?a**1=1\r\n[Music]\r\nsong.mp3=0\r\n";
  LoadedSettings loaded = Load(old_text);
  // Only this change is to a written key; the four below are to keys a save skips.
  loaded.setting.WebInterval = 25;
  loaded.setting.Author = "changed in memory, never written";
  loaded.setting.WebMonitors = 2;  // the settings dialog writes it, when changed there
  loaded.setting.WebPreload = false;  // the same
  loaded.setting.WebMemoryLimit = 600;  // only a person editing the file sets it
  ASSERT_EQ(loaded.location.SaveFile, loaded.location.SettingsFile);
  ASSERT_EQ(WriteSettings(loaded.setting, loaded.location), std::nullopt);

  std::string text = ReadFileOrFail(loaded.location.SettingsFile);
  // Everything before WebInterval stays byte for byte, including the Author line that the record
  // changed.
  EXPECT_EQ(text.substr(0, text.find("WebInterval=")),
            "; Web Show, made by the builder\r\n[Transitions]\r\n30=0\r\n"
            "[Set]\r\nAuthor=Someone\r\nWebsite=http://example.com/\r\n");
  // WebInterval keeps its place with the new value, and the lines after it keep the file's values.
  // The missing Set keys begin right after ScrEmail, the last non-blank line of Set.
  EXPECT_NE(text.find("WebInterval=25\r\nUnknownKey=kept\r\nWebMonitors=7\r\nWebPreload=1\r\nWebMemoryLimit=300\r\n"
                      "ScrEmail=a@b.c\r\nStetchImage=0\r\n"),
            std::string::npos);
  // The blank line and the content sections follow unchanged; the new Caption section is appended
  // after them.
  EXPECT_NE(text.find("\r\n\r\n[Web]\r\nhttp://example.com/?a**1=1\r\n[Music]\r\nsong.mp3=0\r\n"), std::string::npos);

  // Read back, every value is as it was in memory.
  IniDocument written(text);
  TSaverSetting reread;
  // Reading back with the same location gives the in-memory values for written keys and the file's
  // values for the rest. Back_Image_Path returns as its default because the default is what was
  // written.
  ReadSettings(written, loaded.location, reread);
  EXPECT_EQ(reread.WebInterval, 25);
  EXPECT_EQ(reread.Author, "Someone");
  EXPECT_EQ(reread.Back_Image_Path, builder_ + "background/");
  EXPECT_FALSE(reread.Transitions[10]);
}

TEST_F(SettingsFileTest, SaveAppliesAFurtherEditToTheTextWithTheKeys) {
  LoadedSettings loaded = Load("[Set]\nWebInterval=5\n[Web]\nhttp://a/=1\n");
  loaded.setting.WebInterval = 7;
  std::string seen;
  ASSERT_EQ(WriteSettings(loaded.setting, loaded.location,
                          [&](std::string_view text) {
                            // The edit sees the text with the keys already applied, and whatever
                            // it returns is written as the whole file.
                            seen = text;
                            return std::string(text) + "http://b/=1\n";
                          }),
            std::nullopt);
  // The file used "\n", so the rewritten key keeps that line end.
  EXPECT_NE(seen.find("WebInterval=7\n"), std::string::npos);
  EXPECT_EQ(ReadFileOrFail(loaded.location.SettingsFile), seen + "http://b/=1\n");
}

TEST_F(SettingsFileTest, FailedSaveLeavesTheOldFileAsItWas) {
  std::string old_text = "[Set]\nWebInterval=5\n";
  std::string file = dir_.WriteFile("savers/Web Show.002", old_text);
  // A read-only file makes the rewrite fail, and the message below is the one WriteSettings
  // returns.
  chmod(file.c_str(), 0444);
  TSaverSetting setting;
  EXPECT_EQ(WriteSettings(setting, LocateSettings(Sources())), "the file is read-only");
  // The failed write leaves the old bytes in place.
  EXPECT_EQ(ReadFileOrFail(file), old_text);
}

}  // namespace
}  // namespace websaver
