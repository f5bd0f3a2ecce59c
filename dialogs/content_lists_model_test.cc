/*
 * Tests the content tab model against a temporary folder tree holding a program folder with a
 * song, a page and a folder of shortcuts. Table-driven cases check how each kind of entry shows,
 * which typed entries Add accepts and that those read back as typed, that edits keep order,
 * duplicates and switch texts, and that OK's edit rewrites only the changed lists and writes
 * WebMonitors and WebPreload only when they differ from the values read. ExpectWritten applies a
 * tab's edit to a text and compares the result, or expects no edit at all.
 */
#include "dialogs/content_lists_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace websaver {
namespace {

using Keys = std::vector<ContentKey>;
using testing::TempDir;

// What OK does to the settings file `text`: writes `written`, or nothing
// when that is null.
void ExpectWritten(const ContentTabModel& tab, const char* text, const char* written) {
  const IniTextEdit edit = tab.Edit();
  // A null `written` means OK must leave the file alone, which Edit signals by returning an empty
  // edit.
  if (!written) {
    EXPECT_FALSE(edit) << text;
    return;
  }
  ASSERT_TRUE(edit) << text;
  EXPECT_EQ(edit(text), written) << text;
}

// A saver in <temp>/savers/ with a song beside it and a page and a folder
// of shortcuts elsewhere.
class ContentListsModelTest : public ::testing::Test {
 protected:
  // The program folder is where bare names such as "song.mp3" are found, as the music cases below
  // rely on.
  ContentListsModelTest() {
    location_.ProgramFolder = dir_.MakeFolder("savers");
    location_.InstallationFolder = dir_.MakeFolder("builder");
    dir_.WriteFile("savers/song.mp3", "");
    page_ = dir_.WriteFile("pages/a page.html", "");
    shortcuts_ = dir_.MakeFolder("shortcuts");
  }

  ContentListModel List(ContentKind kind, Keys keys) {
    // The section name follows the kind, as ContentTabModel names its two lists.
    return ContentListModel(kind == ContentKind::kWeb ? "Web" : "Music", kind, std::move(keys), location_);
  }

  TempDir dir_;
  SettingsLocation location_;
  std::string page_;
  std::string shortcuts_;
};

TEST_F(ContentListsModelTest, EachEntryShowsAsTheShowLoadsIt) {
  const char* const kWebSkip =
      "The show skips this entry: it is neither a web address nor an existing file. Web addresses need "
      "\"http://\" or \"https://\" in front.";
  const char* const kMusicSkip = "The show skips this entry: it is neither a web address nor an existing file.";
  struct Case {
    ContentKind kind;
    ContentKey key;
    ContentRow row;
  };
  // One case per path through Row: "**" shown as "=", switch texts "0", "yes" and empty,
  // schemeless addresses skipped with the web hint, a local page shown as a file address with the
  // stored path as tooltip, the shortcuts folder, an empty entry, bare and Windows-style music
  // names the test expects to resolve to the song beside the program, a missing file and a stream
  // address.
  const Case cases[] = {
      {ContentKind::kWeb, {"https://example.com/?a**1&b**2", "1"}, {"https://example.com/?a=1&b=2", "", false, true}},
      {ContentKind::kWeb, {"http://example.com/", "0"}, {"http://example.com/", "", false, false}},
      {ContentKind::kWeb, {"http://example.com/", "yes"}, {"http://example.com/", "", false, true}},
      {ContentKind::kWeb, {"example.com", ""}, {"example.com", kWebSkip, true, true}},
      {ContentKind::kWeb, {"localhost:8080", "1"}, {"localhost:8080", kWebSkip, true, true}},
      {ContentKind::kWeb, {page_, "1"}, {"file://" + dir_.Path() + "pages/a%20page.html", "Stored as typed: " + page_,
                                         false, true}},
      {ContentKind::kWeb,
       {shortcuts_, "1"},
       {shortcuts_, "The show opens the web shortcuts (.url files) in this folder.", false, true}},
      {ContentKind::kWeb, {"", "1"}, {"", kWebSkip, true, true}},
      {ContentKind::kOther, {"song.mp3", "1"},
       {location_.ProgramFolder + "song.mp3", "Stored as typed: song.mp3", false, true}},
      {ContentKind::kOther, {"C:\\Music\\song.mp3", "0"},
       {location_.ProgramFolder + "song.mp3", "Stored as typed: C:\\Music\\song.mp3", false, false}},
      {ContentKind::kOther, {"missing.mp3", "1"}, {"missing.mp3", kMusicSkip, true, true}},
      {ContentKind::kOther, {"http://radio.example/stream", "1"}, {"http://radio.example/stream", "", false, true}},
  };
  for (const Case& c : cases) {
    // A single key per list, so Row(0) is the row under test.
    const ContentListModel list = List(c.kind, {c.key});
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Row(0), c.row) << c.key.name;
  }
}

TEST_F(ContentListsModelTest, AddsWhatTheFileCanHoldAndSaysWhyNot) {
  struct Case {
    std::string typed;
    std::optional<std::string> stored;  // nullopt: refused
  };
  // Accepted entries are stored trimmed with '=' as "**"; refused ones are blank after trimming,
  // span lines, start with '[' or ';' once trimmed, or hold asterisks that would not read back.
  const Case cases[] = {
      {"https://example.com/", "https://example.com/"},
      {"  \thttp://example.com/?a=1&b=2 \t", "http://example.com/?a**1&b**2"},
      {"http://example.com/a*b", "http://example.com/a*b"},
      {"http://example.com/?a=*", "http://example.com/?a**" "*"},
      {"example.com", "example.com"},  // kept, though the show skips it
      {"a]b", "a]b"},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {"http://a/\nhttp://b/", std::nullopt},
      {"http://a/\r", std::nullopt},
      {"[Set]", std::nullopt},
      {"  ;comment", std::nullopt},
      {"http://a/?x*=1", std::nullopt},
      {"http://a/**", std::nullopt},
  };
  for (const Case& c : cases) {
    ContentListModel list = List(ContentKind::kWeb, {});
    const std::optional<std::string> problem = list.Add(c.typed);
    if (!c.stored) {
      ASSERT_TRUE(problem) << c.typed;
      // The length check only makes sure a real explanation came back, not its wording.
      EXPECT_GT(problem->size(), 20u) << c.typed;
      EXPECT_EQ(list.Size(), 0u) << c.typed;
      continue;
    }
    ASSERT_FALSE(problem) << c.typed << ": " << *problem;
    EXPECT_EQ(list.Keys(), (Keys{{*c.stored, "1"}})) << c.typed;
    EXPECT_TRUE(list.Row(0).on);
    // What is stored reads back as the entry typed.
    const Keys read = ReadContentSection(WriteContentSection("", "Web", list.Keys()), "Web");
    ASSERT_EQ(read.size(), 1u) << c.typed;
    // A named copy keeps the characters alive for the view TrimBlanks returns.
    std::string typed = c.typed;
    EXPECT_EQ(UnescapeEquals(read[0].name), std::string(TrimBlanks(typed))) << c.typed;
  }
}

TEST_F(ContentListsModelTest, EditsKeepOrderDuplicatesAndTheSwitchesAsRead) {
  const Keys read = {{"http://a/", "yes"}, {"http://b/", ""}, {"http://a/", "0"}, {"http://c/", "1"}};
  ContentListModel list = List(ContentKind::kWeb, read);
  EXPECT_FALSE(list.Changed());
  EXPECT_EQ(list.Keys(), read);

  // Toggled twice, a switch keeps its text; moved there and back, the order.
  list.SetOn(0, false);
  list.SetOn(0, true);
  EXPECT_TRUE(list.MoveDown(1));
  EXPECT_TRUE(list.MoveUp(2));
  EXPECT_FALSE(list.Changed());

  // Entry 0 has nothing above it, 3 is the last, and 4 is past the end.
  EXPECT_FALSE(list.MoveUp(0));
  EXPECT_FALSE(list.MoveDown(3));
  EXPECT_FALSE(list.MoveDown(4));
  // Traced: b's empty switch turned off writes "0", the second a's "0" turned on writes "1",
  // moving c above it gives a, b, c, a, and removing entry 0 leaves b, c, a, to which d is added.
  list.SetOn(1, false);
  list.SetOn(2, true);
  EXPECT_TRUE(list.MoveUp(3));
  list.Remove(0);
  list.Remove(9);  // no such entry: nothing happens
  ASSERT_FALSE(list.Add("http://d/"));
  EXPECT_TRUE(list.Changed());
  EXPECT_EQ(list.Keys(), (Keys{{"http://b/", "0"}, {"http://c/", "1"}, {"http://a/", "1"}, {"http://d/", "1"}}));
  EXPECT_FALSE(list.Row(0).on);
  EXPECT_TRUE(list.Row(2).on);
}

TEST_F(ContentListsModelTest, OkRewritesOnlyTheListsThatChanged) {
  // The Music entry has no value, so only an untouched section would keep its bare "song.mp3".
  const std::string text = "[Web]\r\nhttp://a/=1\r\n[Music]\r\nsong.mp3\r\n";
  ContentTabModel tab(text, location_, 0, false);
  EXPECT_EQ(tab.Web().Size(), 1u);
  EXPECT_EQ(tab.Music().Size(), 1u);
  EXPECT_FALSE(tab.Edit());

  ASSERT_FALSE(tab.Web().Add("http://b/?q=1"));
  const IniTextEdit edit = tab.Edit();
  ASSERT_TRUE(edit);
  // Only the Web section is rebuilt; the file's CRLF line ends and the bare Music line stay.
  EXPECT_EQ(edit(text), "[Web]\r\nhttp://a/=1\r\nhttp://b/?q**1=1\r\n[Music]\r\nsong.mp3\r\n");
  // The Music section is left as the file holds it at the time of writing.
  EXPECT_EQ(edit("[Music]\nother.mp3\n"), "[Music]\nother.mp3\n\n[Web]\nhttp://a/=1\nhttp://b/?q**1=1\n");

  // Adding the full path and removing the bare name changes the Music keys, so that section is
  // rewritten with "=1".
  ASSERT_FALSE(tab.Music().Add(location_.ProgramFolder + "song.mp3"));
  tab.Music().Remove(0);
  EXPECT_EQ(tab.Edit()(text), "[Web]\r\nhttp://a/=1\r\nhttp://b/?q**1=1\r\n[Music]\r\n" + location_.ProgramFolder +
                                  "song.mp3=1\r\n");
}

TEST_F(ContentListsModelTest, OkWritesWebMonitorsOnlyWhenChanged) {
  struct Case {
    const char* text;     // the settings file
    std::int32_t read;    // WebMonitors as the loader read it
    std::int32_t chosen;  // then chosen in the tab
    const char* written;  // the file after OK; nullptr: OK leaves it alone
  };
  // Cases cover a missing key added at the end of "Set", an existing key replaced in place,
  // lower-case section and key names with spaces kept, a read value of 0 left alone, and a "Set"
  // section appended after a blank line when the file has none.
  const Case cases[] = {
      {"[Set]\r\nWebInterval=7\r\n", 0, 0, nullptr},
      {"[Set]\r\nWebInterval=7\r\n\r\n[Web]\r\nhttp://a/=1\r\n", 0, 2,
       "[Set]\r\nWebInterval=7\r\nWebMonitors=2\r\n\r\n[Web]\r\nhttp://a/=1\r\n"},
      {"[Set]\nWebMonitors=2\nWebInterval=7\n", 2, 1, "[Set]\nWebMonitors=1\nWebInterval=7\n"},
      {"[set]\n webmonitors = 1\n", 1, 0, "[set]\n webmonitors = 0\n"},
      // Read as 0: kept as it is unless another choice is made.
      {"[Set]\nWebMonitors=7\n", 0, 0, nullptr},
      {"[Set]\nWebMonitors=junk\n", 0, 1, "[Set]\nWebMonitors=1\n"},
      {"[Web]\nhttp://a/=1\n", 0, 1, "[Web]\nhttp://a/=1\n\n[Set]\nWebMonitors=1\n"},
  };
  for (const Case& c : cases) {
    ContentTabModel tab(c.text, location_, c.read, false);
    EXPECT_EQ(tab.WebMonitors(), c.read) << c.text;
    // Each chosen value is within range, so the setter takes it.
    tab.SetWebMonitors(c.chosen);
    EXPECT_EQ(tab.WebMonitors(), c.chosen) << c.text;
    ExpectWritten(tab, c.text, c.written);
  }
}

TEST_F(ContentListsModelTest, WebMonitorsTakesOnlyItsChoices) {
  ContentTabModel tab("", location_, 1, false);
  for (std::int32_t value : {-1, 3, 1000}) {
    tab.SetWebMonitors(value);
    EXPECT_EQ(tab.WebMonitors(), 1) << value;
  }
  EXPECT_FALSE(tab.Edit());
  // Chosen and chosen back: nothing to write.
  tab.SetWebMonitors(2);
  EXPECT_TRUE(tab.Edit());
  // Edit compares with the value read, not the history, so choosing it again leaves nothing to
  // write.
  tab.SetWebMonitors(1);
  EXPECT_FALSE(tab.Edit());
  EXPECT_STREQ(kWebMonitorsChoices[0], "Black");
  EXPECT_STREQ(kWebMonitorsChoices[kMaxWebMonitors], "Pages of their own");
}

TEST_F(ContentListsModelTest, OkWritesWebPreloadOnlyWhenChanged) {
  struct Case {
    const char* text;     // the settings file
    bool read;            // WebPreload as the loader read it
    bool chosen;          // then chosen in the tab
    const char* written;  // the file after OK; nullptr: OK leaves it alone
  };
  // "0x1" reads as on; left on, the file keeps that text rather than getting "1".
  const Case cases[] = {
      {"[Set]\r\nWebInterval=7\r\n", false, false, nullptr},
      {"[Set]\r\nWebInterval=7\r\n", false, true, "[Set]\r\nWebInterval=7\r\nWebPreload=1\r\n"},
      {"[Set]\nWebPreload=1\nWebInterval=7\n", true, false, "[Set]\nWebPreload=0\nWebInterval=7\n"},
      // Read as on: kept as written unless switched off.
      {"[Set]\nWebPreload=0x1\n", true, true, nullptr},
      {"[Web]\nhttp://a/=1\n", false, true, "[Web]\nhttp://a/=1\n\n[Set]\nWebPreload=1\n"},
  };
  for (const Case& c : cases) {
    ContentTabModel tab(c.text, location_, 0, c.read);
    EXPECT_EQ(tab.WebPreload(), c.read) << c.text;
    tab.SetWebPreload(c.chosen);
    ExpectWritten(tab, c.text, c.written);
  }
}

TEST_F(ContentListsModelTest, OkWritesWebMonitorsAndTheListsInOneEdit) {
  const std::string text = "[Set]\nWebInterval=7\n[Web]\nhttp://a/=1\n";
  ContentTabModel tab(text, location_, 0, false);
  tab.SetWebMonitors(2);
  ASSERT_FALSE(tab.Web().Add("http://b/"));
  // One edit writes the "Set" key at the end of its section and the Web list, leaving the lines
  // between them intact.
  EXPECT_EQ(tab.Edit()(text), "[Set]\nWebInterval=7\nWebMonitors=2\n[Web]\nhttp://a/=1\nhttp://b/=1\n");
}

}  // namespace
}  // namespace websaver
