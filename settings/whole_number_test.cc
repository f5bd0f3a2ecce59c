/*
 * Table tests for ParseWholeNumber: every accepted form with its value, text that must be refused,
 * and a NUL inside the text.
 */
#include "settings/whole_number.h"

#include <gtest/gtest.h>

namespace websaver {
namespace {

struct NumberCase {
  const char* text;
  std::optional<std::int32_t> expected;
};

TEST(ParseWholeNumber, ReadsEveryForm) {
  // "$FFFFFFFF" and "0x80000000" show hex taking all 32 bits as two's complement. "-2147483648" is
  // accepted because the negative decimal limit is 0x80000000.
  const NumberCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"  42", 42},
      {"\t7", 7},
      {"+5", 5},
      {"-5", -5},
      {"0x1E", 30},
      {"0X1e", 30},
      {"$1E", 30},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"0x80000000", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"000000000000000000000012", 12},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(ParseWholeNumber(c.text), c.expected) << c.text;
}

TEST(ParseWholeNumber, RejectsWhatIsNotAWholeNumber) {
  // "2147483648", "-2147483649" and "$100000000" each lie one step past their limit. "12 " fails
  // because nothing may follow the digits, and "0x-1" because a sign may only come before the
  // prefix.
  const char* cases[] = {"",    "   ",   "yes",        "true",        "1.5",
                         "12 ", "12abc", "+",          "-",           "$",
                         "0x",  "0x-1",  "2147483648", "-2147483649", "$100000000",
                         "1e3", "--1",   "+-1",        "0xG",         "99999999999999999999999999999"};
  for (const char* text : cases) EXPECT_EQ(ParseWholeNumber(text), std::nullopt) << text;
}

TEST(ParseWholeNumber, StopsOnEmbeddedNul) {
  // A string_view of four bytes. The NUL must count as a bad digit, not end the text as it would
  // in a C string.
  EXPECT_EQ(ParseWholeNumber(std::string_view("12\0"
                                              "3",
                                              4)),
            std::nullopt);
}

}  // namespace
}  // namespace websaver
