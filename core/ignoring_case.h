// Text compared without regard to the case of the letters A to Z, as names
// in settings files, file extensions and web addresses are matched. Bytes
// outside A to Z (UTF-8 sequences included) compare as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace websaver {

// `c` with A to Z made a to z.
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// A hash that agrees with EqualsIgnoringCase. It is seeded once per process,
// so its values differ between runs.
std::uint64_t HashIgnoringCase(std::string_view text);

// For hash containers keyed by names matched without regard to case.
struct CaseInsensitiveHash {
  std::size_t operator()(std::string_view text) const { return HashIgnoringCase(text); }
};
struct CaseInsensitiveEqual {
  bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoringCase(a, b); }
};

}  // namespace websaver
