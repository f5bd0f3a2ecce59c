/*
 * Checks whether bytes are well-formed UTF-8 and otherwise converts them from Windows-1252 to
 * UTF-8. DisplayText copies valid input unchanged; anything else is rebuilt byte by byte, with
 * 0x80 to 0x9F looked up in the table and every other byte taken as the code point of the same
 * number, and AppendUtf8 writes each result.
 */
#include "core/display_text.h"

#include <cstdint>

namespace websaver {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five it leaves undefined map to the
// C1 controls of the same number, as Windows itself converts them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes at most three bytes: the code points passed in are a byte below 0x100 or a table value,
// none above 0xFFFF. For example, 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length;
    std::uint32_t code_point;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code_point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code_point = lead & 0x07;
    } else {
      return false;
    }
    // Rejects a sequence cut off at the end; subtracting i first cannot underflow, since i is
    // below the size.
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    // For example, ED A0 80 builds 0xD, then 0x360, then 0xD800, a surrogate, and is rejected.
    if ((length == 3 && code_point < 0x800) || (length == 4 && code_point < 0x10000) || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string DisplayText(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string text;
  // Only a hint: a byte takes one to three bytes of output.
  text.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    if (c >= 0x80 && c < 0xA0) {
      AppendUtf8(text, kWindows1252High[c - 0x80]);
    } else {
      AppendUtf8(text, c);
    }
  }
  return text;
}

}  // namespace websaver
