#include "settings/ini_syntax.h"

#include <cstring>
#include <random>

namespace websaver {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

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

std::string_view TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

IniLine ClassifyIniLine(std::string_view line) {
  IniLine result;
  std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty()) return result;
  if (trimmed.front() == ';') {
    result.kind = IniLineKind::kComment;
    return result;
  }
  if (trimmed.front() == '[') {
    std::string_view inside = trimmed.substr(1);
    std::size_t close = inside.find(']');
    result.kind = IniLineKind::kSection;
    result.name = TrimBlanks(inside.substr(0, close));
    return result;
  }
  result.kind = IniLineKind::kKey;
  std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) {
    result.name = trimmed;
    return result;
  }
  result.name = TrimBlanks(trimmed.substr(0, equals));
  result.value = TrimBlanks(trimmed.substr(equals + 1));
  result.has_value = true;
  return result;
}

IniLineReader::IniLineReader(std::string_view text) : text_(text), position_(ByteOrderMarkSize(text)) {}

bool IniLineReader::Next(IniTextLine& line) {
  if (position_ >= text_.size()) return false;
  line.begin = position_;
  const void* newline = std::memchr(text_.data() + position_, '\n', text_.size() - position_);
  std::size_t content_end =
      newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text_.data()) : text_.size();
  line.end = newline ? content_end + 1 : content_end;
  if (content_end > line.begin && text_[content_end - 1] == '\r') --content_end;
  line.content = text_.substr(line.begin, content_end - line.begin);
  position_ = line.end;
  return true;
}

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

std::string_view LineEndOf(std::string_view text) {
  std::size_t newline = text.find('\n');
  if (newline == std::string_view::npos || (newline > 0 && text[newline - 1] == '\r')) return "\r\n";
  return "\n";
}

std::string_view LineBreakAfter(std::string_view text, std::string_view line_end) {
  if (text.empty() || text.back() == '\n') return "";
  return text.back() == '\r' ? "\n" : line_end;
}

std::size_t ByteOrderMarkSize(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

}  // namespace websaver
