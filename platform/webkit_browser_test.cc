// The browser on a real display and a real WebKit: what the end-to-end
// tests cannot see from outside, how going offline meets the main loop and
// the browser's end.
#include "platform/webkit_browser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/toplevel_window.h"
#include "settings/saver_setting.h"
#include "testing/main_loop.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using testing::RunMainLoopUntil;

constexpr char kLocalPage[] = "data:text/html,<title>local</title>";

class FakeBrowserEvents : public BrowserEvents {
 public:
  bool NewWindowRequested() override { return true; }
  void PageLoaded() override { ++completed; }
  void PageGivenUp() override {}
  void DialogRaised(BrowserDialog& dialog) override { dialog.Close(); }
  void StatusTextChanged(const std::string&) override {}

  int completed = 0;
};

class WebKitBrowserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The compiled filters go to a cache folder of the tests' own. WebKit's
    // helper processes outlive it, so they are kept from caching in it.
    cache_ = new testing::TempDir;
    setenv("XDG_CACHE_HOME", cache_->Path().c_str(), 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  }
  static void TearDownTestSuite() {
    delete cache_;
    cache_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run the tests through scripts/with-display";
    window_.emplace();
    box_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    gtk_container_add(GTK_CONTAINER(window_->get()), GTK_WIDGET(box_));
    gtk_widget_show_all(GTK_WIDGET(window_->get()));
    data_.emplace(WebsiteFolders{cache_->Path() + "data", cache_->Path() + "page-cache"},
                  TSaverSetting().WebMemoryLimit);
  }

  std::unique_ptr<WebKitBrowser> MakeBrowser(FakeBrowserEvents& events) {
    return std::make_unique<WebKitBrowser>(box_, events, *data_, false);
  }

  static BrowserOptions Offline() {
    BrowserOptions options;
    options.Offline = true;
    return options;
  }

  static testing::TempDir* cache_;
  std::optional<WebsiteData> data_;
  std::optional<ToplevelWindow> window_;
  GtkBox* box_ = nullptr;
};

testing::TempDir* WebKitBrowserTest::cache_ = nullptr;

TEST_F(WebKitBrowserTest, GoingOfflineRunsNothingElseMeanwhile) {
  // Due at once, as urgent as the browser's own events.
  bool other_event_ran = false;
  const guint other_event = g_timeout_add(
      0,
      [](gpointer ran) -> gboolean {
        *static_cast<bool*>(ran) = true;
        return G_SOURCE_REMOVE;
      },
      &other_event_ran);
  FakeBrowserEvents events;
  auto browser = MakeBrowser(events);
  browser->SetOptions(Offline());
  browser->Navigate(kLocalPage);
  EXPECT_FALSE(other_event_ran) << "the browser ran the main loop";
  if (!other_event_ran) g_source_remove(other_event);
}

TEST_F(WebKitBrowserTest, ABrowserGoneWhileGoingOfflineHearsNothingMore) {
  FakeBrowserEvents gone_events;
  auto gone = MakeBrowser(gone_events);
  gone->SetOptions(Offline());
  gone->Navigate(kLocalPage);
  gone.reset();
  // The filters are compiled one after the other: once the next browser's
  // page has loaded, the first compilation has ended too.
  FakeBrowserEvents events;
  auto browser = MakeBrowser(events);
  browser->SetOptions(Offline());
  browser->Navigate(kLocalPage);
  ASSERT_TRUE(RunMainLoopUntil([&] { return events.completed > 0; })) << "the page never ended";
  EXPECT_EQ(gone_events.completed, 0);
}

}  // namespace
}  // namespace websaver
