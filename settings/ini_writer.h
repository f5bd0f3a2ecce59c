// Writing keys into an INI text, as the Windows profile-string writer does,
// but all at once and without disturbing anything else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace websaver {

// Section and key names are the program's own: no '=', ']' or line break in
// them, and no ';' or '[' at the start of a key. Values may hold anything.
struct IniWrite {
  std::string section;
  std::string key;
  std::string value;
};

// Returns `text` with every write applied, following the grammar of
// ini_syntax.h:
//   - A key already present (its first line in the first section of the name)
//     keeps its line and place; only its value changes. A line whose value is
//     already the one written stays as it is.
//   - A missing key is added after the last non-blank line of its section, in
//     the order of the writes; a missing section is added at the end of the
//     text, after a blank line, with its keys in the order of the writes.
//   - Of two writes to the same key, the later one counts.
//   - Every byte not changed by a write is kept; new lines use the line end
//     the text already uses (CRLF for a text without one).
//   - A line break inside a value written becomes a space, so a value can
//     never add lines of its own to the file.
std::string ApplyIniWrites(std::string_view text, const std::vector<IniWrite>& writes);

}  // namespace websaver
