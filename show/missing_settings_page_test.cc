/*
 * Checks that the page for a missing settings file, decoded from its data: address, names the file
 * looked for and the dialog's command, and that any file or program name shows up as escaped text
 * and not as markup.
 */
#include "show/missing_settings_page.h"

#include <gtest/gtest.h>

namespace websaver {
namespace {

// The page's HTML, decoded from its address.
std::string Html(const std::string& address) {
  const std::string prefix = "data:text/html;charset=utf-8,";
  EXPECT_TRUE(address.starts_with(prefix));
  std::string html;
  for (std::size_t i = prefix.size(); i < address.size(); ++i) {
    if (address[i] == '%') {
      // A '%' is followed by two hex digits that make one byte; the loop's own ++i then steps past
      // the last of them, so "%20" adds a space and moves i three places.
      html += static_cast<char>(std::stoi(address.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      html += address[i];
    }
  }
  return html;
}

TEST(MissingSettingsPage, NamesTheFileAndTheDialog) {
  const std::string address = MissingSettingsPage("/home/ann/savers/Web Show.002", "/home/ann/savers/Web Show");
  const std::string html = Html(address);
  EXPECT_NE(html.find("<code>/home/ann/savers/Web Show.002</code>"), std::string::npos);
  EXPECT_NE(html.find("<code>/home/ann/savers/Web Show /c</code>"), std::string::npos);
  EXPECT_NE(html.find("<b>Pages &amp; Music</b>"), std::string::npos);
  // One address: nothing in it that ends or splits one.
  EXPECT_EQ(address.find_first_of(" #?\"'<>\n"), std::string::npos);
}

TEST(MissingSettingsPage, ShowsAnyFileNameAsText) {
  // Angle brackets, '&', '#' and a double quote in either argument must come back as entities, so
  // no tag in a file name reaches the page.
  const std::string html = Html(MissingSettingsPage("/tmp/<script>alert(1)</script>&#.002", "x\"y"));
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("/tmp/&lt;script&gt;alert(1)&lt;/script&gt;&amp;#.002"), std::string::npos);
  EXPECT_NE(html.find("x&quot;y /c"), std::string::npos);
}

}  // namespace
}  // namespace websaver
