#include "settings/ini_document.h"

#include "settings/ini_syntax.h"
#include "settings/whole_number.h"

namespace websaver {
namespace {

std::vector<std::uint32_t> EmptySlots(std::size_t entries) {
  std::size_t size = 8;
  while (size < entries * 2) size *= 2;
  return std::vector<std::uint32_t>(size, 0);
}

std::uint64_t KeyHash(std::size_t section, std::string_view name) {
  return HashIgnoringCase(name) ^ (static_cast<std::uint64_t>(section) * 0x9E3779B97F4A7C15ull);
}

}  // namespace

IniDocument::IniDocument(std::string text) : text_(std::move(text)) {
  IniLineReader reader(text_);
  std::string_view line;
  std::size_t begin = 0;
  std::size_t end = 0;
  // Keys are taken only while inside the first section of its name.
  bool taking_keys = false;
  section_slots_ = EmptySlots(0);
  while (reader.Next(line, begin, end)) {
    IniLine parsed = ClassifyIniLine(line);
    if (parsed.kind == IniLineKind::kSection) {
      if (!sections_.empty()) sections_.back().end_key = keys_.size();
      taking_keys = false;
      if (FindSection(parsed.name)) continue;
      sections_.push_back(Section{SpanOf(parsed.name), keys_.size(), keys_.size()});
      if (sections_.size() * 2 > section_slots_.size()) {
        section_slots_ = EmptySlots(sections_.size());
        for (std::size_t i = 0; i + 1 < sections_.size(); ++i) InsertSectionSlot(i);
      }
      InsertSectionSlot(sections_.size() - 1);
      taking_keys = true;
    } else if (parsed.kind == IniLineKind::kKey && taking_keys) {
      keys_.push_back(Key{SpanOf(parsed.name), SpanOf(parsed.value), parsed.has_value});
    }
  }
  if (!sections_.empty() && taking_keys) sections_.back().end_key = keys_.size();
  IndexKeys();
}

IniDocument::Span IniDocument::SpanOf(std::string_view part) const {
  return Span{static_cast<std::size_t>(part.data() - text_.data()), part.size()};
}

void IniDocument::InsertSectionSlot(std::size_t index) {
  std::size_t mask = section_slots_.size() - 1;
  std::size_t slot = HashIgnoringCase(View(sections_[index].name)) & mask;
  while (section_slots_[slot] != 0) slot = (slot + 1) & mask;
  section_slots_[slot] = static_cast<std::uint32_t>(index + 1);
}

void IniDocument::IndexKeys() {
  key_slots_ = EmptySlots(keys_.size());
  key_section_.resize(keys_.size());
  std::size_t mask = key_slots_.size() - 1;
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    for (std::size_t k = sections_[s].first_key; k < sections_[s].end_key; ++k) {
      key_section_[k] = static_cast<std::uint32_t>(s);
      std::string_view name = View(keys_[k].name);
      std::size_t slot = KeyHash(s, name) & mask;
      bool duplicate = false;
      while (key_slots_[slot] != 0) {
        std::size_t other = key_slots_[slot] - 1;
        if (key_section_[other] == s && EqualsIgnoringCase(View(keys_[other].name), name)) {
          duplicate = true;  // the first key of a name wins
          break;
        }
        slot = (slot + 1) & mask;
      }
      if (!duplicate) key_slots_[slot] = static_cast<std::uint32_t>(k + 1);
    }
  }
}

std::optional<std::size_t> IniDocument::FindSection(std::string_view name) const {
  std::size_t mask = section_slots_.size() - 1;
  for (std::size_t slot = HashIgnoringCase(name) & mask; section_slots_[slot] != 0; slot = (slot + 1) & mask) {
    std::size_t index = section_slots_[slot] - 1;
    if (EqualsIgnoringCase(View(sections_[index].name), name)) return index;
  }
  return std::nullopt;
}

std::optional<std::size_t> IniDocument::FindKey(std::size_t section, std::string_view name) const {
  std::size_t mask = key_slots_.size() - 1;
  for (std::size_t slot = KeyHash(section, name) & mask; key_slots_[slot] != 0; slot = (slot + 1) & mask) {
    std::size_t index = key_slots_[slot] - 1;
    if (key_section_[index] == section && EqualsIgnoringCase(View(keys_[index].name), name)) return index;
  }
  return std::nullopt;
}

bool IniDocument::HasSection(std::string_view section) const { return FindSection(section).has_value(); }

std::vector<std::string_view> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string_view> names;
  if (auto s = FindSection(section)) {
    names.reserve(sections_[*s].end_key - sections_[*s].first_key);
    for (std::size_t k = sections_[*s].first_key; k < sections_[*s].end_key; ++k) names.push_back(View(keys_[k].name));
  }
  return names;
}

std::optional<std::string_view> IniDocument::Value(std::string_view section, std::string_view key) const {
  auto s = FindSection(section);
  if (!s) return std::nullopt;
  auto k = FindKey(*s, key);
  if (!k || !keys_[*k].has_value) return std::nullopt;
  return View(keys_[*k].value);
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  return std::string(Value(section, key).value_or(fallback));
}

std::int32_t IniDocument::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
  auto value = Value(section, key);
  if (!value) return fallback;
  return ParseWholeNumber(*value).value_or(fallback);
}

bool IniDocument::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

}  // namespace websaver
