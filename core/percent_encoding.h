// Percent-encoding of bytes in addresses, as "%XX" with upper-case hex.
#pragma once

#include <string>
#include <string_view>

namespace websaver {

// Appends `byte` to `out` as "%XX".
void AppendPercentEncoded(std::string& out, unsigned char byte);

// `text` with every byte percent-encoded but the unreserved characters
// (letters, digits, "-._~") and those in `also_kept`.
std::string PercentEncode(std::string_view text, std::string_view also_kept = "");

}  // namespace websaver
