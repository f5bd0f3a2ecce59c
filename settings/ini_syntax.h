// The line grammar of INI files, shared by the reader (IniDocument) and the
// writer (ApplyIniWrites), so both always agree on what a line means.
//
//   - Lines end in LF or CRLF; the last line may have no line end. One CR
//     at the end of a line is not part of it, LF or not after it: it is the
//     start of a line end.
//   - A UTF-8 byte-order mark at the very start is not part of the first line.
//   - Blanks (spaces and tabs) around section names, key names and values are
//     not part of them.
//   - "[name]" opens a section; text after the closing bracket is ignored, and
//     a header without one names everything after the bracket.
//   - A line whose first non-blank character is ';' is a comment.
//   - "name=value" is a key; the name ends at the first '='. A non-blank line
//     without '=' is a key that has no value.
//   - Names are compared without regard to the case of the letters A to Z.
//   - Every other byte, NUL included, is ordinary text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace websaver {

enum class IniLineKind { kBlank, kComment, kSection, kKey };

struct IniLine {
  IniLineKind kind = IniLineKind::kBlank;
  std::string_view name;   // section or key name, blanks trimmed
  std::string_view value;  // key value, blanks trimmed; empty when !has_value
  bool has_value = false;  // the key line holds an '='
};

// `text` without the blanks (spaces and tabs) at its ends.
std::string_view TrimBlanks(std::string_view text);

// Classifies one line given without its line end.
IniLine ClassifyIniLine(std::string_view line);

struct IniTextLine {
  std::string_view content;  // the line without its line end
  std::size_t begin = 0;     // offset in the text where the line starts
  std::size_t end = 0;       // offset just after its LF, or the text's end
};

// Walks the lines of an INI text. Call Next until it returns false.
class IniLineReader {
 public:
  explicit IniLineReader(std::string_view text);

  bool Next(IniTextLine& line);

 private:
  std::string_view text_;
  std::size_t position_;
};

// The line end new lines of `text` take: the one its first line ends in, CRLF
// for a text without one.
std::string_view LineEndOf(std::string_view text);

// What must follow `text` for a new line to start after it: nothing after a
// line end; after a lone CR only the LF that makes it a CRLF, so the line
// before reads as it did; otherwise `line_end`.
std::string_view LineBreakAfter(std::string_view text, std::string_view line_end);

// The byte-order mark skipped at the start of a text, or 0.
std::size_t ByteOrderMarkSize(std::string_view text);

// `value` with its line breaks made blanks, so that it stays on its line.
std::string SingleLine(std::string_view value);

// Appends `lines` (whole lines: sections and their keys) at the end of
// `text`, after a blank line unless `text` holds nothing but a byte-order
// mark.
void AppendSections(std::string& text, std::string_view lines, std::string_view line_end);

}  // namespace websaver
