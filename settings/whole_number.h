// Conversion of text to a 32-bit whole number, as the settings file and the
// command line both read numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace websaver {

// Leading blanks (spaces and tabs) are skipped, then an optional sign, then
// either decimal digits or hexadecimal digits after a "$", "0x" or "0X"
// prefix. Nothing may follow the digits. Decimal text must fit a signed
// 32-bit integer; hexadecimal text may use all 32 bits and is taken as their
// two's-complement value ("$FFFFFFFF" is -1), so colours written in hex read
// back as they were meant. Anything else gives nullopt.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

}  // namespace websaver
