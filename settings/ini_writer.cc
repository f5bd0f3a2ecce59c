#include "settings/ini_writer.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/ignoring_case.h"
#include "settings/ini_syntax.h"

namespace websaver {
namespace {

template <typename T>
using CaseInsensitiveMap = std::unordered_map<std::string, T, CaseInsensitiveHash, CaseInsensitiveEqual>;

// The writes grouped by section, each section's keys in the order of their
// first write, each key holding its last value.
struct PendingSection {
  std::string name;
  std::vector<std::string> key_order;
  CaseInsensitiveMap<std::string> values;
  // Where the section's missing keys go: the end of its last non-blank line.
  std::optional<std::size_t> insert_at;
};

struct Edit {
  std::size_t begin;
  std::size_t end;
  std::string replacement;
};

}  // namespace

std::string ApplyIniWrites(std::string_view text, const std::vector<IniWrite>& writes) {
  std::vector<PendingSection> sections;
  CaseInsensitiveMap<std::size_t> section_index;
  for (const IniWrite& write : writes) {
    auto [it, added] = section_index.try_emplace(write.section, sections.size());
    if (added) sections.push_back(PendingSection{write.section, {}, {}, std::nullopt});
    PendingSection& section = sections[it->second];
    auto [value, new_key] = section.values.insert_or_assign(write.key, SingleLine(write.value));
    if (new_key) section.key_order.push_back(write.key);
  }

  const std::string_view line_end = LineEndOf(text);
  std::vector<Edit> edits;
  std::unordered_set<std::string, CaseInsensitiveHash, CaseInsensitiveEqual> seen_sections;
  PendingSection* current = nullptr;  // set only inside the first section of a written name
  IniLineReader reader(text);
  IniTextLine line;
  while (reader.Next(line)) {
    IniLine parsed = ClassifyIniLine(line.content);
    if (parsed.kind == IniLineKind::kSection) {
      current = nullptr;
      if (!seen_sections.emplace(parsed.name).second) continue;
      auto it = section_index.find(std::string(parsed.name));
      if (it == section_index.end()) continue;
      current = &sections[it->second];
    }
    if (!current || parsed.kind == IniLineKind::kBlank) continue;
    current->insert_at = line.end;
    if (parsed.kind != IniLineKind::kKey) continue;

    auto value = current->values.find(std::string(parsed.name));
    if (value == current->values.end()) continue;
    std::size_t line_content_end = line.begin + line.content.size();
    if (!parsed.has_value) {
      std::size_t name_begin = static_cast<std::size_t>(parsed.name.data() - text.data());
      edits.push_back(Edit{name_begin, line_content_end, std::string(parsed.name) + "=" + value->second});
    } else if (parsed.value != value->second) {
      std::size_t value_begin = static_cast<std::size_t>(parsed.value.data() - text.data());
      edits.push_back(Edit{value_begin, line_content_end, value->second});
    }
    current->values.erase(value);  // later duplicates of the key stay as they are
  }

  // Keys still pending go to the end of their section, or into a new one.
  std::string appended_sections;
  for (PendingSection& section : sections) {
    std::string lines;
    for (const std::string& key : section.key_order) {
      auto value = section.values.find(key);
      if (value == section.values.end()) continue;
      lines.append(key).append("=").append(value->second).append(line_end);
    }
    if (lines.empty()) continue;
    if (section.insert_at) {
      lines.insert(0, LineBreakAfter(text.substr(0, *section.insert_at), line_end));
      edits.push_back(Edit{*section.insert_at, *section.insert_at, std::move(lines)});
    } else {
      if (!appended_sections.empty()) appended_sections.append(line_end);
      appended_sections.append("[").append(section.name).append("]").append(line_end).append(lines);
    }
  }

  // Edits never overlap: a replacement lies inside one line, an insertion at
  // the end of one.
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
  std::string result;
  result.reserve(text.size() + appended_sections.size() + 64 * writes.size());
  std::size_t copied = 0;
  for (const Edit& edit : edits) {
    result.append(text.substr(copied, edit.begin - copied)).append(edit.replacement);
    copied = edit.end;
  }
  result.append(text.substr(copied));
  if (!appended_sections.empty()) AppendSections(result, appended_sections, line_end);
  return result;
}

}  // namespace websaver
