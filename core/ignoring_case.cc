#include "core/ignoring_case.h"

#include <cstring>
#include <random>

namespace websaver {
namespace {

// LowerAscii on each of eight bytes at once: a byte gets 0x20 added when it
// lies in 'A'..'Z'. No sum carries into the next byte.
std::uint64_t LowerAscii8(std::uint64_t bytes) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::uint64_t low_bits = bytes & ~kHighBits;
  std::uint64_t at_least_a = low_bits + 0x3F3F3F3F3F3F3F3Full;  // high bit set from 'A' (0x41) on
  std::uint64_t beyond_z = low_bits + 0x2525252525252525ull;    // high bit set from '[' (0x5B) on
  std::uint64_t upper = at_least_a & ~beyond_z & ~bytes & kHighBits;
  return bytes | (upper >> 2);
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::uint64_t HashIgnoringCase(std::string_view text) {
  // Sixteen bytes a step, lower-cased eight at a time and folded in with one
  // wide multiplication. Every operand is mixed with secrets drawn once per
  // process, so names in a hostile file cannot be chosen to collide, which
  // would make lookups quadratic.
  struct Secrets {
    std::uint64_t start, word, end;
  };
  static const Secrets secrets = [] {
    std::random_device device;
    auto draw = [&] { return (static_cast<std::uint64_t>(device()) << 32) ^ device(); };
    return Secrets{draw(), draw(), draw()};
  }();
  auto fold = [](std::uint64_t a, std::uint64_t b) {
    unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  };
  auto word = [](const char* at) {
    std::uint64_t bytes;
    std::memcpy(&bytes, at, 8);
    return LowerAscii8(bytes);
  };
  auto partial_word = [](const char* at, std::size_t count) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, at, count);
    return LowerAscii8(bytes);
  };
  std::uint64_t hash = secrets.start;
  const char* at = text.data();
  std::size_t left = text.size();
  for (; left >= 16; at += 16, left -= 16) hash = fold(word(at) ^ secrets.word, word(at + 8) ^ hash);
  if (left > 8) {
    hash = fold(word(at) ^ secrets.word, partial_word(at + 8, left - 8) ^ hash);
  } else if (left > 0) {
    hash = fold(partial_word(at, left) ^ secrets.word, hash);
  }
  return fold(hash ^ secrets.end, text.size() ^ secrets.word);
}

}  // namespace websaver
