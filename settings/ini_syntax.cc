/*
 * Implements the line grammar shared by the reader and the writer: splitting a text into lines,
 * classifying each line, and choosing the line ends used when appending. Each result is a view
 * into the given text, so callers can turn names and values back into offsets.
 */
#include "settings/ini_syntax.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace websaver {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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
  // The check comes after trimming, so an indented ';' also marks a comment.
  if (trimmed.front() == ';') {
    result.kind = IniLineKind::kComment;
    return result;
  }
  if (trimmed.front() == '[') {
    std::string_view inside = trimmed.substr(1);
    // With no ']', `close` is npos and `substr(0, npos)` takes the rest of the line as the name.
    std::size_t close = inside.find(']');
    result.kind = IniLineKind::kSection;
    result.name = TrimBlanks(inside.substr(0, close));
    return result;
  }
  result.kind = IniLineKind::kKey;
  std::size_t equals = trimmed.find('=');
  // A line without '=' is a key whose whole trimmed text is its name, with `has_value` left false.
  if (equals == std::string_view::npos) {
    result.name = trimmed;
    return result;
  }
  result.name = TrimBlanks(trimmed.substr(0, equals));
  result.value = TrimBlanks(trimmed.substr(equals + 1));
  result.has_value = true;
  return result;
}

// Reading starts after any byte-order mark, so the first line's offsets skip it.
IniLineReader::IniLineReader(std::string_view text) : text_(text), position_(ByteOrderMarkSize(text)) {}

bool IniLineReader::Next(IniTextLine& line) {
  if (position_ >= text_.size()) return false;
  line.begin = position_;
  const void* newline = std::memchr(text_.data() + position_, '\n', text_.size() - position_);
  std::size_t content_end =
      newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text_.data()) : text_.size();
  // `end` includes the LF, so the next line starts right after it; for a last line without one,
  // `end` is the text's size.
  line.end = newline ? content_end + 1 : content_end;
  // Only one CR is dropped, and only when it comes right before the LF or the text's end;
  // "1\r\r\n" keeps "1\r".
  if (content_end > line.begin && text_[content_end - 1] == '\r') --content_end;
  line.content = text_.substr(line.begin, content_end - line.begin);
  position_ = line.end;
  return true;
}

std::string_view LineEndOf(std::string_view text) {
  std::size_t newline = text.find('\n');
  // A text with no LF at all gets CRLF, as does one whose first LF follows a CR.
  if (newline == std::string_view::npos || (newline > 0 && text[newline - 1] == '\r')) return "\r\n";
  return "\n";
}

std::string_view LineBreakAfter(std::string_view text, std::string_view line_end) {
  if (text.empty() || text.back() == '\n') return "";
  // A trailing lone CR needs only an LF to become a line end.
  return text.back() == '\r' ? "\n" : line_end;
}

std::size_t ByteOrderMarkSize(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

std::string SingleLine(std::string_view value) {
  std::string line(value);
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

void AppendSections(std::string& text, std::string_view lines, std::string_view line_end) {
  // Ends the existing last line, then adds one more line end for a blank separating line; a text
  // that is empty or only a byte-order mark gets neither.
  if (text.size() > ByteOrderMarkSize(text)) text.append(LineBreakAfter(text, line_end)).append(line_end);
  text.append(lines);
}

}  // namespace websaver
