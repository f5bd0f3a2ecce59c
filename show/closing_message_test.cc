/*
 * Checks how ClosingMessage turns "$$" into line breaks, leaves everything else in place, and
 * converts the text to UTF-8.
 */
#include "show/closing_message.h"

#include <gtest/gtest.h>

namespace websaver {
namespace {

TEST(ClosingMessage, DollarPairsBecomeLineBreaks) {
  struct Case {
    const char* nag_text;
    const char* message;
  };
  // The last case expects the bytes to be read as single-byte text. 0xFC and 0xDF become two-byte
  // UTF-8, and even the UTF-8 "é" (C3 A9) is converted again byte by byte.
  const Case cases[] = {
      {"Thank you.$$Buy it.", "Thank you.\r\nBuy it."},
      {"a$$$b", "a\r\n$b"},
      {"a$$$$b", "a\r\n\r\nb"},
      {"$$", "\r\n"},
      {"$ single $", "$ single $"},
      {"<b>plain</b> & text", "<b>plain</b> & text"},
      {"Gr\xFC\xDF"
       "e$$caf\xC3\xA9",
       "Gr\xC3\xBC\xC3\x9F"
       "e\r\ncaf\xC3\x83\xC2\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClosingMessage(c.nag_text), c.message) << c.nag_text;
}

}  // namespace
}  // namespace websaver
