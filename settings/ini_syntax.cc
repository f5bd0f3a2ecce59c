#include "settings/ini_syntax.h"

#include <cstring>
#include <random>

namespace websaver {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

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

bool IniLineReader::Next(std::string_view& line, std::size_t& begin, std::size_t& end) {
  if (position_ >= text_.size()) return false;
  begin = position_;
  const void* newline = std::memchr(text_.data() + begin, '\n', text_.size() - begin);
  std::size_t content_end;
  if (newline) {
    content_end = static_cast<std::size_t>(static_cast<const char*>(newline) - text_.data());
    end = content_end + 1;
    if (content_end > begin && text_[content_end - 1] == '\r') --content_end;
  } else {
    content_end = text_.size();
    end = content_end;
  }
  line = text_.substr(begin, content_end - begin);
  position_ = end;
  return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::uint64_t HashIgnoringCase(std::string_view text) {
  // FNV-1a over the lower-cased bytes, started from a value drawn once per
  // process and mixed at the end: names in a hostile file cannot be chosen
  // to collide, which would make lookups quadratic.
  static const std::uint64_t seed = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  std::uint64_t hash = 0xcbf29ce484222325ull ^ seed;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(LowerAscii(c));
    hash *= 0x100000001b3ull;
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return hash;
}

std::size_t ByteOrderMarkSize(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

}  // namespace websaver
