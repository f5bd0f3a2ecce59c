#include "core/ignoring_case.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace websaver {
namespace {

struct CasePair {
  std::string_view a;
  std::string_view b;
  bool equal;
};

TEST(IgnoringCase, EqualsAndHashAgree) {
  const CasePair cases[] = {
      {"WebRandom", "webrandom", true},
      {"", "", true},
      {"A-Z[@`{", "a-z[@`{", true},  // only A to Z fold; their neighbours do not
      {"[", "{", false},
      {"@", "`", false},
      {"Ä", "ä", false},  // UTF-8 letters compare as bytes
      {"Same length, MIXED case 0123456789", "same length, mixed CASE 0123456789", true},
      {"Same length, mixed case 0123456789", "same length, mixed case 0123456788", false},
      {"short", "shorter", false},
  };
  for (const CasePair& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal);
    if (c.equal) EXPECT_EQ(HashIgnoringCase(c.a), HashIgnoringCase(c.b));
  }
}

TEST(IgnoringCase, HashTellsNamesApartAtEveryLength) {
  // Across the eight- and sixteen-byte steps the hash takes, one changed
  // byte changes the hash.
  for (std::size_t length = 1; length <= 40; ++length) {
    std::string text(length, 'k');
    const std::uint64_t hash = HashIgnoringCase(text);
    text.back() = 'q';
    EXPECT_NE(HashIgnoringCase(text), hash) << length;
  }
}

}  // namespace
}  // namespace websaver
