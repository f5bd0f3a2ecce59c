/*
 * Feeds each byte string to DisplayText and compares the result with the expected UTF-8. The cases
 * cover valid UTF-8 kept as it is, Windows-1252 bytes including the five undefined ones, the empty
 * string, and overlong, surrogate, cut-off and too-large sequences that are read as Windows-1252
 * byte by byte.
 */
#include "core/display_text.h"

#include <gtest/gtest.h>

namespace websaver {
namespace {

TEST(DisplayText, KeepsUtf8ReadsAnythingElseAsWindows1252) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"caf\xE9", "caf\xC3\xA9"},
      {"\x80 5", "\xE2\x82\xAC 5"},
      {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"\xFF", "\xC3\xBF"},
      // Overlong, surrogate and cut-off forms are not UTF-8.
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
  };
  // Streaming the bytes names the failing case.
  for (const Case& c : cases) EXPECT_EQ(DisplayText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace websaver
