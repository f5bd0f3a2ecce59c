#include "core/web_links.h"

#include <gtest/gtest.h>

namespace websaver {
namespace {

TEST(WebLinks, OnlyWebAndMailLinksAreOpened) {
  struct Case {
    const char* target;
    bool openable;
  };
  const Case cases[] = {
      {"https://websaver.example/", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"mailto:someone@example.com", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"smb://host/share", false},
      {"http://", false},
      {"mailto:", false},
      {"", false},
      {" https://example.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsOpenableLink(c.target), c.openable) << c.target;
  EXPECT_TRUE(IsOpenableLink(kMakerWebsite));
}

}  // namespace
}  // namespace websaver
