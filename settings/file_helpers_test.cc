/*
 * Tests the file helpers against a temporary folder. It covers wildcard matching in Windows style,
 * folder listing with its filters, name order and extension cutting, and text search. It also
 * covers name and extension splitting, existence checks, and write permission checked in a child
 * process that runs without root.
 */
#include "settings/file_helpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/run_in_child.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using ::testing::ElementsAre;
using testing::TempDir;

TEST(MatchesWildcard, MatchesLikeWindows) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // A '*' may match nothing, as ".jpg" shows, but the literal '.' must still be there, so "jpg"
  // fails. '?' takes exactly one byte, even a lone byte of a UTF-8 sequence. An empty pattern
  // matches only an empty name.
  const Case cases[] = {
      {"*.jpg", "photo.jpg", true},
      {"*.jpg", "PHOTO.JPG", true},
      {"*.JPG", "photo.jpg", true},
      {"*.jpg", "photo.jpeg", false},
      {"*.jpg", "jpg", false},
      {"*.jpg", ".jpg", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*", "", true},
      {"Web*.002", "WebShow.002", true},
      {"Web*.002", "webshow2.002", true},
      {"Web*.002", "Other.002", false},
      {"*a*b*c*", "xxaxxbxxcxx", true},
      {"*a*b*c*", "xxaxxcxxbxx", false},
      {"", "", true},
      {"", "a", false},
      {"a**", "a", true},
      {"?", "\xc3", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(MatchesWildcard, StaysFastOnPathologicalPatterns) {
  std::string name(5000, 'a');
  // The name has no 'b', so matching reaches the last star. Each retry then moves that star by one
  // character and fails at once on 'b', so the call is linear in the name's length.
  EXPECT_FALSE(MatchesWildcard("*a*a*a*a*a*a*a*a*b", name));
}

TEST(ListFiles, ListsMatchingPlainFilesWithOrWithoutExtension) {
  TempDir dir;
  dir.WriteFile("a.002", "");
  dir.WriteFile("B.002", "");
  dir.WriteFile(".hidden.002", "");
  dir.WriteFile("other.txt", "");
  dir.MakeFolder("c.002");
  // ".hidden" sorts first because '.' is below every letter. The folder c.002 matches the pattern
  // but is not a regular file, so it is left out.
  EXPECT_THAT(ListFiles(dir.Path(), "*.002", false), ElementsAre(".hidden", "a", "B"));
  EXPECT_THAT(ListFiles(dir.Path(), "*.002", true), ElementsAre(".hidden.002", "a.002", "B.002"));
  std::string without_slash = dir.Path().substr(0, dir.Path().size() - 1);
  EXPECT_THAT(ListFiles(without_slash, "*.002", true), ElementsAre(".hidden.002", "a.002", "B.002"));
}

TEST(ListFiles, MatchesWithoutRegardToCase) {
  TempDir dir;
  dir.WriteFile("PHOTO.JPG", "");
  dir.WriteFile("photo.Jpg.bak", "");
  // "photo.Jpg.bak" ends in ".bak", so the whole name must fit the pattern; containing a match is
  // not enough.
  EXPECT_THAT(ListFiles(dir.Path(), "*.jpg", true), ElementsAre("PHOTO.JPG"));
}

TEST(ListFiles, CutsNamesBeforeTheirLastDot) {
  TempDir dir;
  dir.WriteFile("archive.tar.gz", "");
  dir.WriteFile("noext", "");
  dir.WriteFile(".profile", "");
  // Sorting runs on the full names, so ".profile" comes first, and it is then cut to an empty name
  // at its only dot.
  EXPECT_THAT(ListFiles(dir.Path(), "*", false), ElementsAre("", "archive.tar", "noext"));
}

TEST(ListFiles, FollowsLinksToFilesButNotToFolders) {
  TempDir dir;
  std::string file = dir.WriteFile("real.jpg", "");
  std::string folder = dir.MakeFolder("folder.jpg");
  ASSERT_EQ(symlink(file.c_str(), (dir.Path() + "link.jpg").c_str()), 0);
  ASSERT_EQ(symlink(folder.c_str(), (dir.Path() + "dirlink.jpg").c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent", (dir.Path() + "dangling.jpg").c_str()), 0);
  // The dangling link and the link to a folder both fail the stat-based check, so only the real
  // file and the link to it remain.
  EXPECT_THAT(ListFiles(dir.Path(), "*.jpg", true), ElementsAre("link.jpg", "real.jpg"));
}

TEST(ListFiles, ListsInNameOrderWhateverTheFileSystemKeeps) {
  TempDir dir;
  // Made in an order of their own; the listing is the same on any file system.
  for (const char* name : {"b.url", "\xc3\xa9.url", "A.url", "10.url", "z.url", "a.url", "_.url", "B.url", "9.url"})
    dir.WriteFile(name, "");
  // Digits and '_' sort below letters by byte value, "A" precedes "a" on the exact-byte tie-break,
  // and the name starting with byte 0xC3 sorts above every ASCII letter and comes last.
  EXPECT_THAT(ListFiles(dir.Path(), "*.url", true),
              ElementsAre("10.url", "9.url", "_.url", "A.url", "a.url", "B.url", "b.url", "z.url", "\xc3\xa9.url"));
  EXPECT_THAT(ListFiles(dir.Path(), "*.url", false), ElementsAre("10", "9", "_", "A", "a", "B", "b", "z", "\xc3\xa9"));
}

TEST(ComesBeforeByName, FoldsLettersAToZAndBreaksTiesByBytes) {
  struct Case {
    const char* a;
    const char* b;
    bool before;
  };
  // An empty name sorts before any other, and a prefix sorts before any longer name that starts
  // with it.
  const Case cases[] = {
      {"a", "B", true},
      {"B", "a", false},
      {"B", "b", true},  // equal but for case: the exact bytes decide
      {"b", "B", false},
      {"AB", "ab", true},
      {"aB", "Ab", false},
      {"B", "c", true},
      {"a", "a", false},
      {"", "a", true},
      {"a", "", false},
      {"a", "ab", true},
      {"10", "9", true},  // character by character, not by value
      {"a.url", "a1.url", true},
      {"_x", "Ax", true},              // 'A' counts as 'a', which comes after '_'
      {"z", "\xc3\xa9", true},         // UTF-8 by its bytes, after every ASCII letter
      {"\xc3\x89", "\xc3\xa9", true},  // only A to Z are folded
      {"\xc3\xa9", "\xc3\x89", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ComesBeforeByName(c.a, c.b), c.before) << c.a << " < " << c.b;
}

TEST(ListFiles, MissingFolderGivesNothing) {
  EXPECT_TRUE(ListFiles("/nonexistent/folder/", "*", true).empty());
  EXPECT_TRUE(ListFiles("", "*", true).empty());
}

TEST(TextPos, FindsWithoutRegardToCase) {
  // "web" starts at index 8 of "/savers/WEB Show.scr", so the 1-based result is 9; in the Windows
  // form it starts at index 10.
  EXPECT_EQ(TextPos("web", "/savers/WEB Show.scr"), 9);
  EXPECT_EQ(TextPos("web", "C:\\Savers\\WEB Show.scr"), 11);
  EXPECT_EQ(TextPos("", "text"), 0);
  EXPECT_EQ(TextPos("text", ""), 0);
  EXPECT_EQ(TextPos("longer text", "text"), 0);
  EXPECT_EQ(TextPos("abc", "xxabxabc"), 6);
  EXPECT_EQ(TextPos("\xc4", "\xe4"), 0);  // only A to Z fold
}

TEST(NameWithoutExt, CutsFolderAndExtension) {
  struct Case {
    const char* path;
    const char* name;
  };
  // The path's last '/' splits off the name before any dot is looked for, so "/a.b/readme" keeps
  // its whole name. A name that is only an extension, such as ".hidden", gives an empty result.
  const Case cases[] = {
      {"/savers/Web Show.scr", "Web Show"},
      {"/a.b/readme", "readme"},
      {"/savers/my.scr.scr", "my"},
      {"/savers/websaver", "websaver"},
      {"Web Show", "Web Show"},
      {"/savers/.hidden", ""},
      {"/savers/", ""},
      {"/savers/name.", "name"},
  };
  for (const Case& c : cases) EXPECT_EQ(NameWithoutExt(c.path), c.name) << c.path;
}

TEST(FileExtension, IsTheNameFromItsLastDot) {
  struct Case {
    const char* path;
    const char* extension;
  };
  // "name." gives "." because the extension includes its dot even with nothing after it.
  const Case cases[] = {
      {"/music/song.mp3", ".mp3"},
      {"/music/song.mp3.bak", ".bak"},
      {"/music.d/song", ""},
      {"/music/.hidden", ".hidden"},
      {"/music/name.", "."},
      {"song.Mp3", ".Mp3"},
      {"/music/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExtension(c.path), c.extension) << c.path;
}

TEST(ProgramFolder, KeepsTheFolderWithItsSlash) {
  EXPECT_EQ(ProgramFolder("/savers/Web Show.scr"), "/savers/");
  // A program at the root keeps the root '/' as its folder.
  EXPECT_EQ(ProgramFolder("/websaver"), "/");
}

TEST(FileExists, TellsFilesFromFolders) {
  TempDir dir;
  std::string file = dir.WriteFile("a.mp3", "");
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_TRUE(DirectoryExists(dir.Path()));
  EXPECT_FALSE(DirectoryExists(file));
  // A NUL in the path makes the check fail instead of testing the shorter path before it.
  EXPECT_FALSE(FileExists(file + std::string("\0x", 2)));
}

TEST(MayWriteFile, AsAnOrdinaryUserSees) {
  struct Case {
    const char* path;
    bool writable;
  };
  // An existing file is judged only by its own permission, which is why "closed/shared.002" is
  // writable. A new file is judged by its folder, and a folder that does not exist refuses it.
  const Case cases[] = {
      {"open/new.002", true},         // a new file in a folder anyone may write
      {"open/shared.002", true},      // a file anyone may write
      {"open/theirs.002", false},     // someone else's file
      {"closed/new.002", false},      // a new file in someone else's folder
      {"closed/shared.002", true},    // a file anyone may write, in a folder they may not
      {"missing/new.002", false},     // a folder that is not there
  };
  TempDir dir;
  // The temporary folder is opened to 0755 so that the child, running without root, can reach the
  // files inside.
  chmod(dir.Path().c_str(), 0755);
  for (const char* folder : {"open", "closed"}) {
    // "open" at 0777 takes new files from anyone, while "closed" at 0755 takes them only from its
    // owner.
    chmod(dir.MakeFolder(folder).c_str(), std::string(folder) == "open" ? 0777 : 0755);
    chmod(dir.WriteFile(std::string(folder) + "/shared.002", "").c_str(), 0666);
    chmod(dir.WriteFile(std::string(folder) + "/theirs.002", "").c_str(), 0644);
  }
  for (const Case& c : cases) {
    // Root may write anywhere; the check is for an ordinary user.
    const int writable = testing::RunInChild([&] {
      if (!testing::DropRootPrivileges()) return 2;
      return MayWriteFile(dir.Path() + c.path) ? 1 : 0;
    });
    EXPECT_EQ(writable, c.writable ? 1 : 0) << c.path;
  }
}

}  // namespace
}  // namespace websaver
