/*
 * Finds the first section of a given name in settings text, then reads or rewrites its key lines
 * while every other byte is copied through. FindSection is the single scan that both
 * ReadContentSection and WriteContentSection use. It gives the key lines with their byte spans and
 * the end of the section's last non-blank line. The writer then copies the text piece by piece
 * around those spans.
 */
#include "settings/content_section.h"

#include "core/ignoring_case.h"
#include "settings/ini_syntax.h"

namespace websaver {
namespace {

// Where the first section of a name lies in a text.
struct SectionLines {
  bool found = false;
  std::vector<IniTextLine> keys;  // its key lines, in order
  std::size_t end = 0;            // just after its last non-blank line
};

SectionLines FindSection(std::string_view text, std::string_view section) {
  SectionLines result;
  bool inside = false;
  IniLineReader reader(text);
  IniTextLine line;
  while (reader.Next(line)) {
    const IniLine parsed = ClassifyIniLine(line.content);
    if (parsed.kind == IniLineKind::kSection) {
      // A second header after the wanted one ends the scan, so a later section of the same name is
      // never read or touched.
      if (inside) break;
      inside = EqualsIgnoringCase(parsed.name, section);
      result.found = inside;
    }
    // Comment lines count as non-blank, so `end` moves past them and new keys go after a trailing
    // comment. In a section with no other lines, the header line itself sets `end`.
    if (!inside || parsed.kind == IniLineKind::kBlank) continue;
    result.end = line.end;
    if (parsed.kind == IniLineKind::kKey) result.keys.push_back(line);
  }
  return result;
}

// SingleLine turns line breaks in the joined text into blanks, so a key always takes exactly one
// line; for example, "1\r\n2" gives "1  2".
std::string KeyLine(const ContentKey& key) { return SingleLine(key.name + "=" + key.value); }

}  // namespace

std::vector<ContentKey> ReadContentSection(std::string_view text, std::string_view section) {
  std::vector<ContentKey> keys;
  for (const IniTextLine& line : FindSection(text, section).keys) {
    const IniLine parsed = ClassifyIniLine(line.content);
    keys.push_back(ContentKey{std::string(parsed.name), std::string(parsed.value)});
  }
  return keys;
}

std::string WriteContentSection(std::string_view text, std::string_view section, const std::vector<ContentKey>& keys) {
  const SectionLines lines = FindSection(text, section);
  const std::string_view line_end = LineEndOf(text);
  std::string result;
  result.reserve(text.size() + 16 * keys.size());
  if (!lines.found) {
    result.append(text);
    if (keys.empty()) return result;
    std::string lines = "[" + std::string(section) + "]" + std::string(line_end);
    for (const ContentKey& key : keys) lines.append(KeyLine(key)).append(line_end);
    AppendSections(result, lines, line_end);
    return result;
  }

  std::size_t copied = 0;
  for (std::size_t i = 0; i < lines.keys.size(); ++i) {
    const IniTextLine& line = lines.keys[i];
    // Everything between the previous key line and this one is copied, including comments, blank
    // lines and the header. Moving `copied` past this line's end means a line with no key left for
    // it is dropped along with its line break.
    result.append(text.substr(copied, line.begin - copied));
    copied = line.end;
    if (i >= keys.size()) continue;
    const IniLine parsed = ClassifyIniLine(line.content);
    if (parsed.name == keys[i].name && parsed.value == keys[i].value) {
      result.append(text.substr(line.begin, line.end - line.begin));
    } else {
      const std::size_t content_end = line.begin + line.content.size();
      // Only the line's content is replaced and its own line break is copied back, so CRLF lines
      // stay CRLF.
      result.append(KeyLine(keys[i])).append(text.substr(content_end, line.end - content_end));
    }
  }
  if (keys.size() > lines.keys.size()) {
    result.append(text.substr(copied, lines.end - copied));
    copied = lines.end;
    // Adds a line break when the section's last line had none, so the first new key does not run
    // onto it.
    result.append(LineBreakAfter(text.substr(0, lines.end), line_end));
    for (std::size_t i = lines.keys.size(); i < keys.size(); ++i) result.append(KeyLine(keys[i])).append(line_end);
  }
  result.append(text.substr(copied));
  return result;
}

}  // namespace websaver
