/*
 * Tests the settings dialog's model and its helpers without a display: the view built from a
 * record, the rules for the exit-condition boxes and the interval, the text, link and caption
 * helpers, and the drag arithmetic. The ConfigDialogFiles fixture also covers reading read-me
 * files and saving settings files in a temporary folder. Most tests run a table of cases through
 * one assertion and stream each case's inputs, so a failure names its row. ViewOf builds each
 * model on a copy of the record and never calls Accept, so neither the record nor its unused save
 * path is touched.
 */
#include "dialogs/config_dialog_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <string>

#include "settings/ini_document.h"
#include "settings/settings_file.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using testing::ReadFileOrFail;
using testing::TempDir;

// Settings read from `file` and saved back to it.
SettingsLocation ReadAndSavedAt(const std::string& file) {
  // Both paths are the same, so Accept overwrites the file the test wrote, and the test reads the
  // result back from it.
  SettingsLocation location;
  location.SettingsFile = file;
  location.SaveFile = file;
  return location;
}

ConfigView ViewOf(const TSaverSetting& setting, std::optional<std::string> readme = std::nullopt) {
  TSaverSetting copy = setting;
  // The model keeps a reference to copy, which outlives it, and the view is copied out before the
  // temporary model is destroyed.
  return ConfigDialogModel(copy, ReadAndSavedAt("/nonexistent/unused.002"), std::move(readme)).View();
}

TEST(ConfigDialogModel, DefaultsShowTheDefaultNameAndOptions) {
  const ConfigView view = ViewOf(TSaverSetting{});
  // A default record has no author, website or mail address, so the author's label drops to the
  // second row, and the empty website label is still a link.
  EXPECT_EQ(view.window_title, "Web Saver Setting - Screensaver Setting");
  EXPECT_EQ(view.title, "Screensaver Setting");
  EXPECT_EQ(view.author, (ConfigLabel{"", "", false, 63}));
  EXPECT_EQ(view.website, (ConfigLabel{"", "", true, 63}));
  EXPECT_TRUE(view.maker_texts_visible);
  EXPECT_TRUE(view.option_tabs_visible);
  EXPECT_TRUE(view.readme_tab_visible);
  EXPECT_EQ(view.active_page, kOptionsPage);
  EXPECT_FALSE(view.play_music_visible);
  EXPECT_EQ(view.readme, "");
  // The default record's options differ from the controls' initial states in these three boxes
  // only.
  ConfigControls expected;
  expected.WebShuffleRadio = true;
  expected.MousePressCheck = true;
  expected.KeyboardCheck = true;
  EXPECT_EQ(view.controls, expected);
}

TEST(ConfigDialogModel, EachSettingGoesToItsControl) {
  struct Case {
    const char* name;
    bool TSaverSetting::*setting;
    bool ConfigControls::*control;
  };
  const Case cases[] = {
      {"WebRandom", &TSaverSetting::WebRandom, &ConfigControls::WebShuffleRadio},
      {"WebOffline", &TSaverSetting::WebOffline, &ConfigControls::WebOfflineCheck},
      {"WebHideScrollBar", &TSaverSetting::WebHideScrollBar, &ConfigControls::WebHideScrollBarCheck},
      {"WebFlatBorder", &TSaverSetting::WebFlatBorder, &ConfigControls::WebFlatBorderCheck},
      {"WebStopPopup", &TSaverSetting::WebStopPopup, &ConfigControls::WebStopPopupCheck},
      {"WebShowStatus", &TSaverSetting::WebShowStatus, &ConfigControls::WebStatusCheck},
      {"MouseMove", &TSaverSetting::MouseMove, &ConfigControls::MouseMoveCheck},
      {"MousePress", &TSaverSetting::MousePress, &ConfigControls::MousePressCheck},
      {"KeyboardPress", &TSaverSetting::KeyboardPress, &ConfigControls::KeyboardCheck},
      {"ShowCursor", &TSaverSetting::ShowCursor, &ConfigControls::ShowCursorCheck},
      {"OnlyEscKeyExit", &TSaverSetting::OnlyEscKeyExit, &ConfigControls::EscKeyCheck},
  };
  for (const Case& c : cases) {
    for (bool value : {false, true}) {
      TSaverSetting setting;
      setting.*c.setting = value;
      // Expected is the default view with one box changed, so a setting shown in the wrong box, or
      // in more than one, fails.
      ConfigControls expected = ViewOf(TSaverSetting{}).controls;
      expected.*c.control = value;
      EXPECT_EQ(ViewOf(setting).controls, expected) << c.name << "=" << value;
    }
  }
}

TEST(ConfigDialogModel, MusicBoxShowsOnlyWithMusic) {
  struct Case {
    bool has_music;
    bool PlayMusic;
    bool visible;
    bool checked;
  };
  // Visibility follows Music alone, and the box's state follows PlayMusic alone.
  const Case cases[] = {
      // Hidden, the box still holds the value read, for OK to write back.
      {false, false, false, false},
      {false, true, false, true},
      {true, false, true, false},
      {true, true, true, true},
  };
  for (const Case& c : cases) {
    TSaverSetting setting;
    if (c.has_music) setting.Music = {"http://example.com/song.mp3"};
    setting.PlayMusic = c.PlayMusic;
    const ConfigView view = ViewOf(setting);
    EXPECT_EQ(view.play_music_visible, c.visible) << c.has_music << c.PlayMusic;
    EXPECT_EQ(view.controls.PlayMusicCheck, c.checked) << c.has_music << c.PlayMusic;
  }
}

TEST(ConfigDialogModel, StoredIntervalIsShownWithinRange) {
  // The extreme values show that the clamp holds at both ends of the int32 range.
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {INT_MIN, 1}, {-5, 1}, {0, 1}, {1, 1}, {10, 10}, {10000, 10000}, {10001, 10000}, {INT_MAX, 10000},
  };
  for (const auto& [stored, shown] : cases) {
    TSaverSetting setting;
    setting.WebInterval = stored;
    EXPECT_EQ(ViewOf(setting).controls.WebIntervalSpin, shown) << stored;
  }
}

TEST(WebIntervalOfText, ReadsAWholeNumberElseTheLowerBound) {
  // Texts are read as the settings file reads numbers. A leading blank or '+' is taken, and the
  // '0x' and '$' forms read as hexadecimal. A trailing blank, a fraction, or a value too big to
  // read counts as unreadable, so 99999999999 gives 1, not 10000.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"25", 25},       {" 25", 25}, {"+7", 7},  {"0x1E", 30}, {"$1E", 30}, {"10000", 10000},   {"0", 1},   {"-3", 1},
      {"20000", 10000}, {"", 1},     {"abc", 1}, {"12abc", 1}, {"2.5", 1},  {"99999999999", 1}, {"25 ", 1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(WebIntervalOfText(text), value) << '"' << text << '"';
}

TEST(InputBoxesEnabled, OnlyWhileNeitherCursorNorEscapeBoxIsChecked) {
  struct Case {
    bool ShowCursorCheck;
    bool EscKeyCheck;
    bool enabled;
  };
  const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
  for (const Case& c : cases) {
    // Each case runs with the three input boxes both off and on, showing that their own states
    // never affect whether they are enabled.
    for (bool input_boxes : {false, true}) {
      ConfigControls controls;
      controls.MouseMoveCheck = controls.MousePressCheck = controls.KeyboardCheck = input_boxes;
      controls.ShowCursorCheck = c.ShowCursorCheck;
      controls.EscKeyCheck = c.EscKeyCheck;
      EXPECT_EQ(InputBoxesEnabled(controls), c.enabled) << c.ShowCursorCheck << c.EscKeyCheck << input_boxes;
    }
  }
}

TEST(ConfigDialogModel, AuthorAndWebAddressRows) {
  struct Case {
    const char* Author;
    const char* Website;
    const char* ScrEmail;
    ConfigLabel author;
    ConfigLabel website;
  };
  const Case cases[] = {
      {"Ann",
       "http://ann.example/",
       "ann@ann.example",
       {"Ann", "mailto:ann@ann.example", true, 48},
       {"ann.example/", "http://ann.example/", true, 63}},
      {"Ann", "http://ann.example/", "", {"Ann", "", false, 48}, {"ann.example/", "http://ann.example/", true, 63}},
      {"Ann", "", "ann@ann.example", {"Ann", "", false, 48}, {"ann@ann.example", "mailto:ann@ann.example", true, 63}},
      {"Ann", "", "", {"Ann", "", false, 63}, {"", "", true, 63}},
      {"", "", "", {"", "", false, 63}, {"", "", true, 63}},
      {"", "www.ann.example", "", {"", "", false, 48}, {"www.ann.example", "www.ann.example", true, 63}},
      {"", "HTTP://ANN.EXAMPLE", "", {"", "", false, 48}, {"ANN.EXAMPLE", "HTTP://ANN.EXAMPLE", true, 63}},
      {"", "Http://x", "", {"", "", false, 48}, {"x", "Http://x", true, 63}},
      {"", "https://ann.example/", "", {"", "", false, 48}, {"https://ann.example/", "https://ann.example/", true, 63}},
      {"", "http://", "", {"", "", false, 48}, {"", "http://", true, 63}},
      {"", " http://x", "", {"", "", false, 48}, {" http://x", " http://x", true, 63}},
  };
  for (const Case& c : cases) {
    TSaverSetting setting;
    setting.Author = c.Author;
    setting.Website = c.Website;
    setting.ScrEmail = c.ScrEmail;
    const ConfigView view = ViewOf(setting);
    EXPECT_EQ(view.author, c.author) << c.Author << "|" << c.Website << "|" << c.ScrEmail;
    EXPECT_EQ(view.website, c.website) << c.Author << "|" << c.Website << "|" << c.ScrEmail;
  }
}

TEST(ConfigDialogModel, LongWebAddressWithPrefixIsShownCutTo100Characters) {
  struct Case {
    std::string Website;
    std::string shown;
  };
  const std::string hundred(100, 'a');
  const Case cases[] = {
      {"http://" + hundred, hundred},
      {"http://" + hundred + "b", hundred},
      {"http://" + std::string(5000, 'a'), hundred},
      {"www." + hundred, "www." + hundred},
      // Characters, not bytes: a cut never splits one.
      {"http://" + std::string(99, 'a') + "\xC3\xA9\xC3\xA9", std::string(99, 'a') + "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    TSaverSetting setting;
    setting.Website = c.Website;
    const ConfigView view = ViewOf(setting);
    EXPECT_EQ(view.website.text, c.shown) << c.Website;
    // The hint keeps the full value, prefix included, whatever the label shows.
    EXPECT_EQ(view.website.hint, c.Website);
  }
}

TEST(ConfigDialogModel, TextsAreShownAsPlainUtf8OnOneLine) {
  struct Case {
    std::string ScrName;
    std::string title;
  };
  // Markup stays literal text, a lone byte E9 is converted to UTF-8 as DisplayText does, and tab,
  // CR and DEL become blanks. A 5000-byte name is shown in full, since only the website is cut.
  const Case cases[] = {
      {"<b>bold</b> & <i>", "<b>bold</b> & <i>"},
      {"caf\xE9", "caf\xC3\xA9"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"one\ttwo\rthree\x7F", "one two three "},
      {"", ""},
      {std::string(5000, 'n'), std::string(5000, 'n')},
  };
  for (const Case& c : cases) {
    TSaverSetting setting;
    setting.ScrName = c.ScrName;
    setting.Author = c.ScrName;
    const ConfigView view = ViewOf(setting);
    EXPECT_EQ(view.title, c.title);
    EXPECT_EQ(view.author.text, c.title);
    EXPECT_EQ(view.window_title, "Web Saver Setting - " + c.title);
  }
}

TEST(ConfigDialogModel, HideQuorvelTextHidesTheMakersTexts) {
  TSaverSetting setting;
  setting.HideQuorvelText = true;
  EXPECT_FALSE(ViewOf(setting).maker_texts_visible);
}

TEST(ConfigDialogModel, NoUserSettingLeavesOnlyTheReadme) {
  struct Case {
    bool NoUserSetting;
    std::optional<std::string> readme;
    bool option_tabs_visible;
    bool readme_tab_visible;
    int active_page;
  };
  // A read-me that starts with a NUL becomes empty text, so its tab is hidden as if there were
  // none; with every tab hidden, the read-me page stays the active one.
  const Case cases[] = {
      {false, std::nullopt, true, true, kOptionsPage}, {false, "Read me", true, true, kOptionsPage},
      {true, "Read me", false, true, kReadmePage},     {true, std::nullopt, false, false, kReadmePage},
      {true, "", false, false, kReadmePage},           {true, std::string("\0after", 6), false, false, kReadmePage},
  };
  for (const Case& c : cases) {
    TSaverSetting setting;
    setting.NoUserSetting = c.NoUserSetting;
    const ConfigView view = ViewOf(setting, c.readme);
    const std::string name = std::to_string(c.NoUserSetting) + " " + c.readme.value_or("(none)");
    EXPECT_EQ(view.option_tabs_visible, c.option_tabs_visible) << name;
    EXPECT_EQ(view.readme_tab_visible, c.readme_tab_visible) << name;
    EXPECT_EQ(view.active_page, c.active_page) << name;
  }
}

TEST(ReadmeText, PlainTextUpToTheFirstNulWithUnixLineBreaks) {
  // The rows fold CR LF and lone CR into '\n', keep markup as text, convert bytes that are not
  // UTF-8, and cut at the first NUL, as the binary row shows after its header.
  const std::pair<std::string, std::string> cases[] = {
      {"one\r\ntwo\r\n", "one\ntwo\n"},
      {"one\rtwo\nthree", "one\ntwo\nthree"},
      {"one\r\r\ntwo", "one\n\ntwo"},
      {"<b>not bold</b> &amp;", "<b>not bold</b> &amp;"},
      {"caf\xE9\r\n", "caf\xC3\xA9\n"},
      {std::string("text\0binary\xFF", 12), "text"},
      {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "\xE2\x80\xB0PNG\n\x1A\n"},
      {"", ""},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(ReadmeText(bytes), text) << bytes;
}

TEST(LinkToOpen, OnlyWebAndMailLinks) {
  // Links without http:, https: or mailto: are refused, even when a browser would guess one.
  // Blanks and bytes from 0x80 are percent-encoded whether or not they form UTF-8, while a newline
  // or DEL refuses the whole link.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"http://example.com/", "http://example.com/"},
      {"HTTPS://example.com/a?b=c#d", "HTTPS://example.com/a?b=c#d"},
      {"mailto:ann@example.com", "mailto:ann@example.com"},
      {"MailTo:ann@example.com", "MailTo:ann@example.com"},
      {"mailto:ann@example.com?attach=/etc/passwd", "mailto:ann@example.com"},
      {"http://example.com/a b", "http://example.com/a%20b"},
      {"http://example.com/caf\xC3\xA9", "http://example.com/caf%C3%A9"},
      {"http://example.com/caf\xE9", "http://example.com/caf%E9"},
      {"", std::nullopt},
      {"www.example.com", std::nullopt},
      {"example.com:80", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"ftp://example.com/", std::nullopt},
      {"/usr/bin/xterm", std::nullopt},
      {"http:", std::nullopt},
      {"mailto:", std::nullopt},
      {" http://example.com/", std::nullopt},
      {"http://example.com/\nsecond", std::nullopt},
      {"http://example.com/\x7F", std::nullopt},
  };
  for (const auto& [hint, target] : cases) EXPECT_EQ(LinkToOpen(hint), target) << hint;
}

TEST(MnemonicCaption, AmpersandMarksTheAccessKey) {
  // A trailing '&' has no key to mark and is dropped; in "&&&x" the first pair makes '&' and the
  // third becomes '_'.
  const std::pair<const char*, const char*> cases[] = {
      {"&OK", "_OK"},
      {"&Cancel", "_Cancel"},
      {"Show mouse cursor && Ignore mouse events", "Show mouse cursor & Ignore mouse events"},
      {"Exit only when press ESC key ", "Exit only when press ESC key "},
      {"snake_case", "snake__case"},
      {"end&", "end"},
      {"&&&x", "&_x"},
      {"", ""},
  };
  for (const auto& [caption, mnemonic] : cases) EXPECT_EQ(MnemonicCaption(caption), mnemonic) << caption;
}

TEST(WindowDrag, TheWindowFollowsThePointerWhileAButtonIsDown) {
  WindowDrag drag;
  // Moves before any press move nothing.
  EXPECT_EQ(drag.MouseMove(100, 100, 10, 10), std::nullopt);
  drag.MouseDown(50, 8);
  EXPECT_TRUE(drag.Dragging());
  struct Case {
    std::int32_t left, top, x, y;
    WindowDrag::Point moved_to;
  };
  // The pressed point (50, 8) stays fixed across moves. The pointer 10 right and 3 up moves the
  // window to (110, 97); back over the pressed point, it leaves the window where it is. The last
  // row saturates at INT32_MAX.
  const Case cases[] = {
      {100, 100, 50, 8, {100, 100}},
      {100, 100, 60, 5, {110, 97}},
      {110, 97, 50, 8, {110, 97}},
      {0, 0, -100, -100, {-150, -108}},
      {INT32_MAX, INT32_MAX, 100, 100, {INT32_MAX, INT32_MAX}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drag.MouseMove(c.left, c.top, c.x, c.y), c.moved_to)
        << c.left << "," << c.top << " " << c.x << "," << c.y;
  }
  drag.MouseUp();
  EXPECT_FALSE(drag.Dragging());
  // After release, moves return nullopt again.
  EXPECT_EQ(drag.MouseMove(100, 100, 60, 5), std::nullopt);
}

class ConfigDialogFiles : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(ConfigDialogFiles, ReadmeIsReadUpToTheLimit) {
  struct Case {
    const char* name;
    std::string contents;
    std::string read;
  };
  // A file far larger than the limit shows that reading stops at kReadmeLimit bytes.
  const std::string big(10 * 1024 * 1024, 'x');
  // A two-byte character that the limit cuts in two is dropped; text that is
  // not UTF-8 loses nothing.
  const std::string split_utf8 = std::string(kReadmeLimit - 1, 'a') + "\xC3\xA9" + "tail";
  // Here the last byte within the limit is a lone E9, and the earlier E9 followed by a blank makes
  // the rest invalid UTF-8, so nothing is dropped.
  const std::string windows_1252 = "caf\xE9 " + std::string(kReadmeLimit - 6, 'a') + "\xE9" + "tail";
  // In the split UTF-8 row, the first byte of é sits at the last place within the limit, so the
  // read ends between its two bytes and drops the first one, giving kReadmeLimit - 1 bytes.
  const Case cases[] = {
      {"small", "Read me\r\n", "Read me\r\n"},
      {"empty", "", ""},
      {"10 MB", big, big.substr(0, kReadmeLimit)},
      {"split UTF-8", split_utf8, split_utf8.substr(0, kReadmeLimit - 1)},
      {"Windows-1252", windows_1252, windows_1252.substr(0, kReadmeLimit)},
  };
  for (const Case& c : cases) {
    // Each case writes its file into a fresh folder.
    TempDir dir;
    dir.WriteFile("readme.txt", c.contents);
    const std::optional<std::string> read = ReadReadme(dir.Path());
    ASSERT_TRUE(read) << c.name;
    // Checking the sizes first keeps a mismatch short to report, and comparing the contents with
    // == prints no 64 KiB strings.
    EXPECT_EQ(read->size(), c.read.size()) << c.name;
    EXPECT_TRUE(*read == c.read) << c.name;
  }
}

TEST_F(ConfigDialogFiles, NoReadmeWhereThereIsNoRegularFile) {
  // The fixture's folder holds no readme.txt; the next checks are a missing folder and a
  // readme.txt that is itself a folder.
  EXPECT_EQ(ReadReadme(dir_.Path()), std::nullopt);
  EXPECT_EQ(ReadReadme(dir_.Path() + "missing/"), std::nullopt);
  dir_.MakeFolder("folder/readme.txt");
  EXPECT_EQ(ReadReadme(dir_.Path() + "folder/"), std::nullopt);
  // A FIFO would block a plain read for ever.
  dir_.MakeFolder("fifo");
  // ReadReadme opens this FIFO without blocking and finds it is not a regular file.
  ASSERT_EQ(mkfifo((dir_.Path() + "fifo/readme.txt").c_str(), 0600), 0);
  EXPECT_EQ(ReadReadme(dir_.Path() + "fifo/"), std::nullopt);
}

TEST_F(ConfigDialogFiles, AcceptStoresTheControlsAndWritesTheFile) {
  // The record given to the model is a default one, not read from this file.
  const std::string file = dir_.WriteFile("Web Show.002",
                                          "[Set]\r\nAuthor=Ann\r\nWebsite=http://ann.example/\r\nScrEmail=a@b.c\r\n"
                                          "PlayMusic=0\r\n[Web]\r\nhttp://example.com/\r\n");
  TSaverSetting setting;
  setting.PlayMusic = false;
  ConfigDialogModel model(setting, ReadAndSavedAt(file), std::nullopt);
  ConfigControls controls = model.View().controls;
  controls.WebShuffleRadio = false;
  controls.WebOfflineCheck = true;
  // A 0 in the spin box is stored as 1.
  controls.WebIntervalSpin = 0;
  controls.EscKeyCheck = true;
  ASSERT_EQ(model.Accept(controls), std::nullopt);

  EXPECT_FALSE(setting.WebRandom);
  EXPECT_TRUE(setting.WebOffline);
  EXPECT_EQ(setting.WebInterval, 1);
  EXPECT_TRUE(setting.OnlyEscKeyExit);
  // The hidden music box keeps the value read.
  EXPECT_FALSE(setting.PlayMusic);
  const std::string text = ReadFileOrFail(file);
  // Keys the dialog does not edit, such as Author, stay as the file had them, ahead of PlayMusic,
  // even though the record leaves them empty.
  EXPECT_EQ(text.substr(0, text.find("\r\nPlayMusic=")),
            "[Set]\r\nAuthor=Ann\r\nWebsite=http://ann.example/\r\nScrEmail=a@b.c");
  // Each edited key is written on its own CR LF line, and the [Web] section survives.
  for (const char* line :
       {"\r\nPlayMusic=0\r\n", "\r\nWebRandom=0\r\n", "\r\nWebOffline=1\r\n", "\r\nWebInterval=1\r\n",
        "\r\nOnlyEscKeyExit=1\r\n", "\r\n[Web]\r\nhttp://example.com/\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

TEST_F(ConfigDialogFiles, AcceptWritesBackWhatWasRead) {
  struct Case {
    const char* line;  // in [Set], written back as it is
    const char* content;
  };
  // PlayMusic is kept with and without music, and Windows-style and Unix-style image paths come
  // back unchanged.
  const Case cases[] = {
      {"PlayMusic=0", ""},  // the music box hidden: no music
      {"PlayMusic=0", "[Music]\r\nsong.mp3\r\n"},
      {"PlayMusic=1", ""},
      {"Back_Image_Filename=C:\\Users\\ann\\sky.jpg", ""},
      {"Back_Image_Filename=c:/x/sky.jpg", ""},
      {"Back_Image_Filename=/pics/sky.jpg", ""},
  };
  for (const Case& c : cases) {
    const std::string file = dir_.WriteFile("Web Show.002", std::string("[Set]\r\n") + c.line + "\r\n" + c.content);
    TSaverSetting setting;
    // The record is read from the file itself, with an installation folder unlike the file's own.
    ReadSettings(IniDocument(ReadFileOrFail(file)), SettingsLocation{.InstallationFolder = "/opt/builder/"}, setting);
    // The row with a [Music] section gives the record music by hand, so the music box counts as
    // shown.
    if (*c.content) setting.Music = {"song.mp3"};
    ConfigDialogModel model(setting, ReadAndSavedAt(file), std::nullopt);
    ASSERT_EQ(model.Accept(model.View().controls), std::nullopt) << c.line;
    const std::string text = ReadFileOrFail(file);
    // The line must come back as the first line of [Set], byte for byte.
    EXPECT_TRUE(text.starts_with(std::string("[Set]\r\n") + c.line + "\r\n")) << c.line << "\n" << text;
  }
}

TEST_F(ConfigDialogFiles, AcceptMakesTheFurtherChangeInTheSameWrite) {
  const std::string file = dir_.WriteFile("Web Show.002", "[Set]\r\nWebOffline=0\r\n[Web]\r\nold.example\r\n");
  TSaverSetting setting;
  ConfigDialogModel model(setting, ReadAndSavedAt(file), std::nullopt);
  ConfigControls controls = model.View().controls;
  controls.WebOfflineCheck = true;
  std::string seen;
  // The edit is handed the text with the controls' keys already in it and replaces everything from
  // [Web] on.
  ASSERT_EQ(model.Accept(controls,
                         [&](std::string_view text) {
                           seen = text;
                           return std::string(text.substr(0, text.find("[Web]"))) + "[Web]\r\nnew.example\r\n";
                         }),
            std::nullopt);
  // The change sees the keys written already.
  EXPECT_NE(seen.find("\r\nWebOffline=1\r\n"), std::string::npos) << seen;
  const std::string text = ReadFileOrFail(file);
  EXPECT_NE(text.find("\r\nWebOffline=1\r\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("[Web]\r\nnew.example\r\n")) << text;
}

TEST_F(ConfigDialogFiles, AcceptSaysWhyTheFileCannotBeWritten) {
  const std::string old_text = "[Set]\r\nWebOffline=0\r\n";
  const std::string file = dir_.WriteFile("Web Show.002", old_text);
  // With the file read-only, Accept reports why, and the file keeps its old text.
  chmod(file.c_str(), 0444);
  TSaverSetting setting;
  ConfigDialogModel model(setting, ReadAndSavedAt(file), std::nullopt);
  ConfigControls controls = model.View().controls;
  controls.WebOfflineCheck = true;
  EXPECT_EQ(model.Accept(controls), "the file is read-only");
  EXPECT_EQ(ReadFileOrFail(file), old_text);
  // The record holds what the user chose, for another try.
  EXPECT_TRUE(setting.WebOffline);
}

TEST(ConfigDialogModel, SaveFailureNamesTheFileAndTheReasonAsPlainText) {
  // Both parts go through LabelText, and the two line breaks between them are SaveFailureText's
  // own.
  EXPECT_EQ(SaveFailureText("/home/ann/.config/websaver/Web Show.002", "Permission denied"),
            "Unable to write to /home/ann/.config/websaver/Web Show.002\n\nPermission denied");
  // A name in another encoding, or with a line break, still makes one line.
  EXPECT_EQ(SaveFailureText("/savers/caf\xE9\nx.002", "No space left on device"),
            "Unable to write to /savers/caf\xC3\xA9 x.002\n\nNo space left on device");
}

}  // namespace
}  // namespace websaver
