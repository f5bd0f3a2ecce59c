/*
 * Percent-encodes bytes for addresses: each byte is kept when unreserved or listed in `also_kept`,
 * otherwise written as "%" and two upper-case hex digits.
 */
#include "core/percent_encoding.h"

namespace websaver {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

void AppendPercentEncoded(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  // The high nibble comes first; byte 0x2F gives "%2F".
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

std::string PercentEncode(std::string_view text, std::string_view also_kept) {
  std::string encoded;
  encoded.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c) || also_kept.find(ch) != std::string_view::npos) {
      encoded += ch;
    } else {
      AppendPercentEncoded(encoded, c);
    }
  }
  return encoded;
}

}  // namespace websaver
