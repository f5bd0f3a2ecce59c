#include "show/navigation_address.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace websaver {
namespace {

using testing::TempDir;

TEST(NavigationAddress, KeepsSchemesPrefixesTheRest) {
  struct Case {
    const char* entry;
    const char* address;
  };
  const Case cases[] = {
      {"http://example.com/", "http://example.com/"},
      {"HTTPS://example.com/a?b=c", "HTTPS://example.com/a?b=c"},
      {"file:///tmp/page.html", "file:///tmp/page.html"},
      {"about:blank", "about:blank"},
      {"data:text/html,<p>hi", "data:text/html,<p>hi"},
      {"view-source+x.y:z", "view-source+x.y:z"},
      {"example.com/page", "http://example.com/page"},
      {"localhost:8080/page", "http://localhost:8080/page"},
      {"127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"not an address at all", "http://not an address at all"},
      {"/no/such/file.html", "http:///no/such/file.html"},
      {"1http://x", "http://1http://x"},
      {"", "http://"},
  };
  for (const Case& c : cases) EXPECT_EQ(NavigationAddress(c.entry), c.address) << c.entry;
}

TEST(NavigationAddress, ExistingFileBecomesAFileUri) {
  TempDir dir;
  const std::string page = dir.WriteFile("my page #1%.html", "<p>hi</p>");
  const std::string folder = dir.Path();
  // The space, '#' and '%' in the name are percent-encoded and '/' is kept; this expects the
  // folder to end in '/' and to need no encoding.
  EXPECT_EQ(NavigationAddress(page), "file://" + folder + "my%20page%20%231%25.html");
}

}  // namespace
}  // namespace websaver
