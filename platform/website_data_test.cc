// The saver's website data on a real WebKit: what is stored goes when it is
// forgotten, and a report that comes after the data's end reaches no one.
#include "platform/website_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "settings/saver_setting.h"
#include "testing/main_loop.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

const std::int32_t kMemoryLimit = TSaverSetting().WebMemoryLimit;

using testing::RunMainLoopUntil;

class WebsiteDataTest : public ::testing::Test {
 protected:
  // Both folders lie under the test's own temporary folder, so each test starts with no cookies
  // and an empty page cache; the cache one is the folder the constructor checks against
  // kPageCacheLimit.
  WebsiteFolders Folders() const { return {temp_.Path() + "data", temp_.Path() + "page-cache"}; }

  // The number of cookies `data` holds, read through WebKit.
  static int CookieCount(const WebsiteData& data) {
    // The callback fills this through the pointer passed as user data, and `done` tells the loop
    // below that the count is in.
    struct Read {
      bool done = false;
      int count = 0;
    } read;
    WebKitCookieManager* cookies =
        webkit_website_data_manager_get_cookie_manager(webkit_web_context_get_website_data_manager(data.Context()));
    webkit_cookie_manager_get_all_cookies(
        cookies, nullptr,
        [](GObject* manager, GAsyncResult* result, gpointer into) {
          auto* read = static_cast<Read*>(into);
          // No error is asked for: a failed read gives a null list, whose length is 0.
          GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
          read->count = static_cast<int>(g_list_length(list));
          // The caller owns the list and every SoupCookie in it, so both are freed here.
          g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
          read->done = true;
        },
        &read);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return and so only fit functions
    // returning void.
    EXPECT_TRUE(RunMainLoopUntil([&] { return read.done; }));
    return read.count;
  }

  static void AddCookie(const WebsiteData& data) {
    bool added = false;
    // A max age of 3600 seconds gives the cookie an expiry, so WebKit keeps it as a stored cookie
    // and not as one for the session only.
    SoupCookie* cookie = soup_cookie_new("session", "signed-in", "example.com", "/", 3600);
    webkit_cookie_manager_add_cookie(
        webkit_website_data_manager_get_cookie_manager(webkit_web_context_get_website_data_manager(data.Context())),
        cookie, nullptr,
        [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &added);
    soup_cookie_free(cookie);
    ASSERT_TRUE(RunMainLoopUntil([&] { return added; }));
  }

  testing::TempDir temp_;
};

TEST_F(WebsiteDataTest, ForgettingDeletesTheCookiesAndSaysSoLater) {
  WebsiteData data(Folders(), kMemoryLimit);
  AddCookie(data);
  ASSERT_EQ(CookieCount(data), 1);
  // The outer optional is empty until `done` runs; the inner one holds the failure, so success
  // ends as an engaged outer optional holding nullopt.
  std::optional<std::optional<std::string>> result;
  data.Forget([&](const std::optional<std::string>& failure) { result = failure; });
  EXPECT_FALSE(result) << "reported within the call";
  ASSERT_TRUE(RunMainLoopUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, std::nullopt);
  // Read through WebKit again after the clear, so the report and the stored cookies are checked to
  // agree.
  EXPECT_EQ(CookieCount(data), 0);
}

TEST_F(WebsiteDataTest, ForgettingThatEndsAfterTheDataIsGoneReportsNothing) {
  bool reported = false;
  {
    WebsiteData data(Folders(), kMemoryLimit);
    // This WebsiteData goes while its request is still under way; its destructor nulls the
    // request's owner, so OnCleared drops the report.
    data.Forget([&](const std::optional<std::string>&) { reported = true; });
  }
  // A second request on the same folders ends after the first.
  WebsiteData data(Folders(), kMemoryLimit);
  bool second = false;
  data.Forget([&](const std::optional<std::string>&) { second = true; });
  ASSERT_TRUE(RunMainLoopUntil([&] { return second; }));
  // By now the first request has ended too, so `reported` still being false shows its report was
  // dropped, not merely late.
  EXPECT_FALSE(reported);
}

TEST_F(WebsiteDataTest, MakesItsFoldersForTheUserAlone) {
  // The middle folders do not exist yet, so the loop also checks the parents g_mkdir_with_parents
  // had to make.
  const WebsiteFolders folders{temp_.Path() + "data/websaver/Web Show", temp_.Path() + "cache/websaver/Web Show"};
  WebsiteData data(folders, kMemoryLimit);
  for (const std::string& folder :
       {folders.data, temp_.Path() + "data/websaver", folders.cache, temp_.Path() + "cache/websaver"}) {
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0) << folder;
    // Masking with 0777 keeps only the permission bits: read, write and search for the owner,
    // nothing for anyone else.
    EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
  }
}

TEST_F(WebsiteDataTest, APageCacheGrownPastItsLimitIsClearedAtStart) {
  const std::string big = temp_.WriteFile("page-cache/WebKitCache/big", "");
  // Extends the empty file to one byte past the limit, just enough for the size total to pass it.
  ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(kPageCacheLimit + 1)), 0);
  { WebsiteData data(Folders(), kMemoryLimit); }
  // remove_all takes the whole cache folder, so the file no longer exists.
  EXPECT_FALSE(g_file_test(big.c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
}  // namespace websaver
