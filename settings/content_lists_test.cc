/*
 * Tests how content-list entries from a settings file are resolved and loaded. ResolveEntry turns
 * a stored key into a usable entry or rejects it, and LoadContentList reads one section through
 * IniDocument, applies each key's switch and expands folders according to the list kind.
 * AddPictureFolder adds a folder's pictures to a list. The fixture puts the program folder and the
 * installation folder in a temporary folder, with one file beside the program and one in the
 * installation's sample folder, so the cases can show which folder a bare file name falls back to.
 */
#include "settings/content_lists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "settings/text_file.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TempDir;

// A saver in <temp>/savers/ whose builder lives in <temp>/builder/, with a
// sample file and a file beside the program.
class ContentListsTest : public ::testing::Test {
 protected:
  ContentListsTest() {
    location_.ProgramFolder = dir_.MakeFolder("savers");
    location_.InstallationFolder = dir_.MakeFolder("builder");
    location_.SaverName = "Web Show";
    dir_.WriteFile("savers/beside.mp3", "");
    dir_.WriteFile("builder/sample/sample.mp3", "");
  }

  // Parses `text` as a settings document and loads one section into a fresh list, so each call
  // starts empty and no case sees another's entries.
  ContentList Load(const std::string& section, ContentKind kind, const std::string& text) {
    IniDocument file(text);
    ContentList list;
    LoadContentList(file, section, kind, location_, list);
    return list;
  }

  TempDir dir_;
  SettingsLocation location_;
};

TEST_F(ContentListsTest, ResolvesEntries) {
  std::string existing = dir_.WriteFile("music/a.mp3", "");
  struct Case {
    std::string key;
    bool kept;
    std::string entry;
  };
  const Case cases[] = {
      {"http://example.com/?q**1&r**2", true, "http://example.com/?q=1&r=2"},
      {"a***b://x", true, "a=*b://x"},
      {"****", false, ""},  // "==" is neither address, folder nor file
      {"", false, ""},
      {"**", false, "="},
      {"/no/such/folder/", true, "/no/such/folder/"},
      {existing, true, existing},
      {"beside.mp3", true, location_.ProgramFolder + "beside.mp3"},
      {"sample.mp3", true, location_.InstallationFolder + "sample/sample.mp3"},
      {"music/beside.mp3", true, location_.ProgramFolder + "beside.mp3"},
      {"/elsewhere/sample.mp3", true, location_.InstallationFolder + "sample/sample.mp3"},
      {"missing.mp3", false, "missing.mp3"},
      {dir_.Path() + "music", false, ""},  // a folder without its final '/'
  };
  // The entry is compared only for kept keys; for rejected ones the test does not look at what is
  // left in `entry`.
  for (const Case& c : cases) {
    std::string entry = c.key;
    EXPECT_EQ(ResolveEntry(entry, location_), c.kept) << c.key;
    if (c.kept) {
      EXPECT_EQ(entry, c.entry) << c.key;
    }
  }
}

TEST_F(ContentListsTest, WindowsPathsResolveByTheirFileNamePart) {
  // A file here whose name holds a backslash and a colon is still taken as named.
  std::string odd = dir_.WriteFile("music/odd\\name:1.mp3", "");
  const std::string beside = location_.ProgramFolder + "beside.mp3";
  const std::string sample = location_.InstallationFolder + "sample/sample.mp3";
  struct Case {
    std::string key;
    bool kept;
    std::string entry;
  };
  // For a path in Windows form, the file-name part is what follows the last '\\', '/' or drive
  // ':', and it falls back to the same two folders as a POSIX path. A path ending in a separator
  // counts as a folder and is kept as written, and a drive or colon with nothing after it is
  // dropped. A file that exists under its full name is taken before any splitting, which is why
  // `odd` stays whole.
  const Case cases[] = {
      {"C:\\Users\\ann\\Music\\beside.mp3", true, beside},
      {"C:\\Users\\ann\\Music\\sample.mp3", true, sample},
      {"D:beside.mp3", true, beside},
      {"\\\\server\\share\\beside.mp3", true, beside},
      {"C:\\x/y\\beside.mp3", true, beside},
      {"C:/x/y\\sample.mp3", true, sample},
      {"music\\beside.mp3", true, beside},
      {"C:\\Music\\missing.mp3", false, ""},
      {"C:\\Music\\", true, "C:\\Music\\"},  // a folder, kept as a missing folder is
      {"\\\\server\\share\\", true, "\\\\server\\share\\"},
      {"C:\\Music\\beside.mp3\\", true, "C:\\Music\\beside.mp3\\"},
      {"C:", false, ""},  // nothing after the separator
      {"C:\\Music\\:", false, ""},
      {"file:///C:/Music/beside.mp3", true, "file:///C:/Music/beside.mp3"},
      {odd, true, odd},
  };
  for (const Case& c : cases) {
    std::string entry = c.key;
    EXPECT_EQ(ResolveEntry(entry, location_), c.kept) << c.key;
    if (c.kept) {
      EXPECT_EQ(entry, c.entry) << c.key;
    }
  }
}

TEST_F(ContentListsTest, SwitchedOffEntriesAreSkipped) {
  // Only "0" and "0x0" switch an entry off here. An empty value, a word, any other number and a
  // line with no '=' at all leave the entry on.
  ContentList list = Load("Web", ContentKind::kWeb,
                          "[Web]\nhttp://on/=1\nhttp://off/=0\nhttp://empty/=\nhttp://words/=yes\nhttp://bare/\n"
                          "http://two/=2\nhttp://hex/=0x0\n");
  EXPECT_THAT(list, ElementsAre("http://on/", "http://empty/", "http://words/", "http://bare/", "http://two/"));
}

TEST_F(ContentListsTest, TheSwitchIsReadUnderTheKeyAsWritten) {
  // The entry becomes "http://a/?x=1", but its switch is the key "http://a/?x**1".
  ContentList list = Load("Web", ContentKind::kWeb, "[Web]\nhttp://a/?x**1=0\nhttp://b/?x**1=1\n");
  // The entry from "a" is gone, which shows that its "=0" was found under the key as stored.
  EXPECT_THAT(list, ElementsAre("http://b/?x=1"));
}

TEST_F(ContentListsTest, PictureFoldersExpandIntoTheirPictures) {
  std::string folder = dir_.MakeFolder("pics");
  dir_.WriteFile("pics/a.jpg", "");
  dir_.WriteFile("pics/b.GIF", "");
  dir_.WriteFile("pics/c.bmp", "");
  dir_.WriteFile("pics/d.png", "");
  dir_.MakeFolder("pics/sub.jpg");
  // The folder is listed twice after an explicit a.jpg, yet each picture appears once. a.jpg stays
  // where it was written, and the folder adds only .jpg, .gif and .bmp files in any letter case,
  // leaving out d.png and the folder named sub.jpg.
  ContentList list = Load("Pictures", ContentKind::kPictures,
                          "[Pictures]\n" + folder + "a.jpg=1\n" + folder + "=1\n" + folder + "=1\n");
  EXPECT_THAT(list, ElementsAre(folder + "a.jpg", folder + "b.GIF", folder + "c.bmp"));
}

TEST_F(ContentListsTest, PicturesAreKeptOnceInAnyLetterCase) {
  std::string folder = dir_.MakeFolder("pics");
  dir_.WriteFile("pics/a.jpg", "");
  ContentList list;
  list.push_back(folder + "A.JPG");
  // The folder's a.jpg matches the entry already in the list, letter case aside, so nothing is
  // added and the entry keeps its capitals.
  AddPictureFolder(folder, list);
  EXPECT_THAT(list, ElementsAre(folder + "A.JPG"));
}

TEST_F(ContentListsTest, PictureGroupsComeInOrderJpgGifBmp) {
  std::string folder = dir_.MakeFolder("pics");
  for (const char* name : {"5.jpg", "4.bmp", "3.jpg", "2.gif", "1.bmp"})
    dir_.WriteFile(std::string("pics/") + name, "");
  ContentList list;
  AddPictureFolder(folder, list);
  // All .jpg files come first, then .gif, then .bmp, each group in name order, rather than one
  // name order across the whole folder.
  EXPECT_THAT(list,
              ElementsAre(folder + "3.jpg", folder + "5.jpg", folder + "2.gif", folder + "1.bmp", folder + "4.bmp"));
}

TEST_F(ContentListsTest, WebFoldersExpandIntoShortcutAddressesInPlace) {
  std::string folder = dir_.MakeFolder("links");
  dir_.WriteFile("links/one.url", "[InternetShortcut]\r\nURL=http://one.example/?a**b\r\n");
  dir_.WriteFile("links/empty.URL", "[InternetShortcut]\nURL=\n");
  dir_.WriteFile("links/other.url", "[InternetShortcut]\nurl=not really an address\n");
  dir_.WriteFile("links/broken.url", std::string("\0\xff garbage", 10));
  dir_.WriteFile("links/notes.txt", "[InternetShortcut]\nURL=http://ignored/\n");
  // The folder sits between two written entries, so the result shows that its shortcuts take the
  // folder's place in the list.
  ContentList list =
      Load("Web", ContentKind::kWeb, "[Web]\nhttp://first/=1\n" + folder + "=1\nhttp://one.example/?a**b=1\n");
  // There are four entries because empty.URL has an empty address, broken.url has no readable key
  // and notes.txt is not a shortcut, so none of them adds one.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.front(), "http://first/");
  // A shortcut's address is taken as written, "**" and all, and its key is also found when spelled
  // "url". Only the entry written in the section has its "**" turned into '=', so the two
  // addresses stay separate entries.
  EXPECT_THAT(ContentList(list.begin() + 1, list.begin() + 3),
              ElementsAre("http://one.example/?a**b", "not really an address"));
  EXPECT_EQ(list.back(), "http://one.example/?a=b");
}

TEST_F(ContentListsTest, FoldersExpandInNameOrder) {
  std::string links = dir_.MakeFolder("links");
  std::string pics = dir_.MakeFolder("pics");
  for (const char* name : {"c", "B", "a", "10", "9"}) {
    dir_.WriteFile(std::string("links/") + name + ".url",
                   std::string("[InternetShortcut]\nURL=http://") + name + "/\n");
    dir_.WriteFile(std::string("pics/") + name + ".jpg", "");
  }
  // Shortcuts and pictures follow ComesBeforeByName, so "10" comes before "9" and "B" falls
  // between "a" and "c".
  EXPECT_THAT(Load("Web", ContentKind::kWeb, "[Web]\n" + links + "=1\n"),
              ElementsAre("http://10/", "http://9/", "http://a/", "http://B/", "http://c/"));
  EXPECT_THAT(Load("Pictures", ContentKind::kPictures, "[Pictures]\n" + pics + "=1\n"),
              ElementsAre(pics + "10.jpg", pics + "9.jpg", pics + "a.jpg", pics + "B.jpg", pics + "c.jpg"));
}

TEST_F(ContentListsTest, AShortcutPastTheSizeLimitAddsNothing) {
  std::string folder = dir_.MakeFolder("links");
  dir_.WriteFile("links/small.url", "[InternetShortcut]\nURL=http://small/\n");
  // A good start, then a hole of zero bytes up to one byte past the limit.
  std::string large = dir_.WriteFile("links/large.url", "[InternetShortcut]\nURL=http://large/\n");
  // Extending the file past kTextFileLimit leaves its readable start in place, so when the large
  // address is missing, the file's size alone is what ruled it out.
  ASSERT_EQ(truncate(large.c_str(), static_cast<off_t>(kTextFileLimit + 1)), 0);
  EXPECT_THAT(Load("Web", ContentKind::kWeb, "[Web]\n" + folder + "=1\n"), ElementsAre("http://small/"));
}

TEST_F(ContentListsTest, OtherListsKeepFoldersAsOneEntry) {
  std::string folder = dir_.MakeFolder("links");
  dir_.WriteFile("links/a.jpg", "");
  dir_.WriteFile("links/one.url", "[InternetShortcut]\nURL=http://one/\n");
  // In lists other than web and pictures, an existing folder is kept as a single entry even though
  // it holds pictures and shortcuts.
  for (const char* section : {"Music", "Flash", "Video"}) {
    EXPECT_THAT(Load(section, ContentKind::kOther, std::string("[") + section + "]\n" + folder + "=1\n"),
                ElementsAre(folder))
        << section;
  }
  // A missing folder, in POSIX or Windows form, is kept as one entry in every kind of list, since
  // there is nothing to expand.
  for (const std::string missing : {"/missing/folder/", "C:\\Missing\\Folder\\"}) {
    EXPECT_THAT(Load("Web", ContentKind::kWeb, "[Web]\n" + missing + "=1\n"), ElementsAre(missing));
    EXPECT_THAT(Load("Pictures", ContentKind::kPictures, "[Pictures]\n" + missing + "=1\n"), ElementsAre(missing));
    EXPECT_THAT(Load("Music", ContentKind::kOther, "[Music]\n" + missing + "=1\n"), ElementsAre(missing));
  }
}

TEST_F(ContentListsTest, MissingSectionGivesAnEmptyList) {
  EXPECT_THAT(Load("Web", ContentKind::kWeb, "[Set]\nWebInterval=5\n"), IsEmpty());
}

TEST_F(ContentListsTest, DuplicateAddressesAreKept) {
  // The same address twice gives two entries, the second one included although its own line reads
  // "=0".
  EXPECT_THAT(Load("Web", ContentKind::kWeb, "[Web]\nhttp://a/=1\nhttp://a/=0\n"),
              ElementsAre("http://a/", "http://a/"));
}

}  // namespace
}  // namespace websaver
