/*
 * Checks the website-folder helpers against the rules in their header. WebsiteFoldersOf is run
 * under set, unset and relative XDG variables, with HOME fixed so the fallback paths are known.
 * SaverFolderName is run on names that could hide a folder, escape it or overrun the length limit.
 * ClearFolderOverLimit is run on a small tree holding a symbolic link to a file outside it, with
 * files made in a TempDir.
 */
#include "platform/website_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/scoped_variable.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using testing::ScopedVariable;

TEST(WebsiteFoldersOf, KeepsEachSaverInFoldersOfItsOwnUnderTheUsersDataAndCache) {
  ScopedVariable home("HOME", "/home/someone");
  struct Case {
    std::optional<std::string> data_home, cache_home;
    std::string data, cache;
  };
  // The third case gives relative values and expects the same folders as the unset case, so a
  // relative variable falls back under HOME.
  const Case cases[] = {
      {"/d", "/c", "/d/websaver/Web Show", "/c/websaver/page-cache/Web Show"},
      {std::nullopt, std::nullopt, "/home/someone/.local/share/websaver/Web Show",
       "/home/someone/.cache/websaver/page-cache/Web Show"},
      {"data", "cache", "/home/someone/.local/share/websaver/Web Show",
       "/home/someone/.cache/websaver/page-cache/Web Show"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so each case sets both variables before WebsiteFoldersOf reads
    // them.
    ScopedVariable data_home("XDG_DATA_HOME", c.data_home);
    ScopedVariable cache_home("XDG_CACHE_HOME", c.cache_home);
    const WebsiteFolders folders = WebsiteFoldersOf("Web Show");
    EXPECT_EQ(folders.data, c.data);
    EXPECT_EQ(folders.cache, c.cache);
  }
}

TEST(SaverFolderName, IsOneOrdinaryFolderNameForAnyName) {
  struct Case {
    std::string name, folder;
  };
  // Only a leading '.' is escaped, so ".." gives "%2E." and "a.b." is kept. In the last case 254
  // x's plus "%25" would be 257 bytes, over 255; the escape is dropped whole, leaving 254 x's
  // rather than a cut "%2".
  const Case cases[] = {
      {"Web Show", "Web Show"},
      {"Tableau de bord \xC3\xA9t\xC3\xA9", "Tableau de bord \xC3\xA9t\xC3\xA9"},
      {"Caf\xE9", "Caf\xE9"},  // Windows-1252 bytes stay as they are
      {"", "%00"},
      {".", "%2E"},
      {"..", "%2E."},
      {".hidden", "%2Ehidden"},
      {"a.b.", "a.b."},
      {"../../etc", "%2E.%2F..%2Fetc"},
      {"50%", "50%25"},
      {"%2E", "%252E"},
      {"tab\there\nnew", "tab%09here%0Anew"},
      {"del\x7F", "del%7F"},
      {std::string(255, 'x'), std::string(255, 'x')},
      {std::string(254, 'x') + "%", std::string(254, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(SaverFolderName(c.name), c.folder) << c.name;
}

TEST(SaverFolderName, NeverLeavesTheFolderItIsPutIn) {
  // Three hundred dots would escape to "%2E" plus 299 dots (302 bytes), so this name also tests
  // the cut to 255 together with the rule that no leading dot is left.
  for (const std::string& name : {std::string(), std::string("."), std::string(".."), std::string("../x"),
                                  std::string("/"), std::string("a/../.."), std::string(300, '.')}) {
    const std::string folder = SaverFolderName(name);
    EXPECT_FALSE(folder.empty()) << name;
    EXPECT_NE(folder.front(), '.') << name;
    EXPECT_EQ(folder.find('/'), std::string::npos) << name;
    EXPECT_LE(folder.size(), 255u) << name;
  }
}

TEST(ClearFolderOverLimit, ClearsAFolderGrownPastItsLimitOnly) {
  testing::TempDir temp;
  const std::string cache = temp.MakeFolder("cache");
  // MakeFolder's path ends in '/', so names are appended directly. The two files hold 600 + 400 =
  // 1000 bytes.
  temp.WriteFile("cache/a", std::string(600, 'a'));
  temp.WriteFile("cache/deeper/b", std::string(400, 'b'));
  // A link counts for itself, not for what it points at.
  const std::string outside = temp.WriteFile("outside", std::string(5000, 'o'));
  ASSERT_EQ(symlink(outside.c_str(), (cache + "link").c_str()), 0);

  // 1000 bytes is not more than a limit of 1000, so the folder stays; at 999 it goes. The
  // 5000-byte link target does not count, and it survives the removal.
  ClearFolderOverLimit(cache, 1000);
  EXPECT_TRUE(std::filesystem::exists(cache + "deeper/b"));
  ClearFolderOverLimit(cache, 999);
  EXPECT_FALSE(std::filesystem::exists(cache));
  EXPECT_TRUE(std::filesystem::exists(outside));
  // A folder that does not exist is left alone even at limit 0, and the call must return normally.
  ClearFolderOverLimit(temp.Path() + "missing", 0);
}

}  // namespace
}  // namespace websaver
