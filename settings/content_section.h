// A content section of a settings file ("Web", "Music", ...) as the lines
// that hold its keys: read one key per line, and rewritten as a whole list,
// so that the settings dialog can edit a list in place and leave every other
// byte of the file as it was.
//
// Both follow the grammar of ini_syntax.h and read the section the loader
// reads: the first one of the name, letter case aside. Their "key lines" are
// the same lines, so a list read and written back unchanged gives the text
// it came from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace websaver {

// One key line: the entry as stored (each '=' of the entry as "**") and the
// switch's text as stored ("1", "0", "yes", empty: see IniBool).
struct ContentKey {
  std::string name;
  std::string value;

  bool operator==(const ContentKey&) const = default;
};

// The key lines of `section`, in file order, duplicates included, each with
// its own value (a line without '=' has an empty one). Empty when the text
// has no such section.
std::vector<ContentKey> ReadContentSection(std::string_view text, std::string_view section);

// `text` with the key lines of `section` replaced by `keys`, in order:
//   - The n-th key line takes the n-th key; a line that already reads as that
//     name and value stays byte for byte, any other becomes "name=value"
//     with the line end it had.
//   - Key lines beyond the keys go, line ends and all; keys beyond the lines
//     are added after the section's last non-blank line.
//   - Comments, blank lines, other sections (later ones of the same name
//     too) and every other byte stay as they are.
//   - A missing section is added at the end of the text, after a blank line,
//     unless `keys` is empty. New lines take the line end the text uses.
// The names must read back as themselves from a key line: one line, no '=',
// no blank at either end, not starting with '[' or ';'. A line break in a
// value becomes a blank.
std::string WriteContentSection(std::string_view text, std::string_view section, const std::vector<ContentKey>& keys);

}  // namespace websaver
