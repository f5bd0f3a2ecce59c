/*
 * Table-driven check of PercentEncode for unreserved and chosen characters, reserved punctuation,
 * UTF-8 bytes, an embedded zero byte and empty input.
 */
#include "core/percent_encoding.h"

#include <gtest/gtest.h>

namespace websaver {
namespace {

TEST(PercentEncode, KeepsUnreservedAndChosenCharacters) {
  struct Case {
    std::string_view text;
    std::string_view also_kept;
    const char* encoded;
  };
  const Case cases[] = {
      {"Az09-._~", "", "Az09-._~"},
      {"/a b/c", "/", "/a%20b/c"},
      {"/a b/c", "", "%2Fa%20b%2Fc"},
      {"<p>&#\"%", "", "%3Cp%3E%26%23%22%25"},
      {"caf\xC3\xA9", "", "caf%C3%A9"},
      {std::string_view("a\0b", 3), "", "a%00b"},
      {"", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentEncode(c.text, c.also_kept), c.encoded) << c.text;
}

}  // namespace
}  // namespace websaver
