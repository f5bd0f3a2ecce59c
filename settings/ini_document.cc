/*
 * Parses an INI text once into two vectors and two hash tables; every read then looks up offsets
 * into the owned copy of the text. Sections and keys are stored in file order, and each section
 * owns a contiguous range of keys. `section_slots_` indexes the first section of each name, and
 * `key_slots_` indexes each section's first key of each name. Lookups find the section by the
 * case-insensitive hash of its name, then find the key by a hash that also mixes in the section
 * index. All entries are added during construction. AddKey always files a key under
 * `sections_.back()`, so a pending key must be added before the next section is.
 */
#include "settings/ini_document.h"

#include <utility>

#include "core/ignoring_case.h"
#include "settings/ini_syntax.h"
#include "settings/whole_number.h"

namespace websaver {

// A missing key gives `fallback`, and so does a value that ParseWholeNumber does not accept.
std::int32_t IniInteger(std::optional<std::string_view> value, std::int32_t fallback) {
  if (!value) return fallback;
  return ParseWholeNumber(*value).value_or(fallback);
}

// The fallback passes through as 1 or 0, so a missing or unparsable value gives the fallback back,
// while any parsed number other than 0, negative ones included, reads as true.
bool IniBool(std::optional<std::string_view> value, bool fallback) { return IniInteger(value, fallback ? 1 : 0) != 0; }

IniDocument::SlotTable::SlotTable(std::size_t entries) {
  // The size is a power of two so that `size - 1` works as the mask in Insert and Find; for 9
  // entries, 16 < 18 doubles once to 32.
  std::size_t size = 16;
  while (size < entries * 2) size *= 2;
  slots_.assign(size, 0);
}

void IniDocument::SlotTable::Insert(std::uint64_t hash, std::uint32_t index) {
  std::size_t mask = slots_.size() - 1;
  // Linear probing starts from the hash's low bits; the growing Insert keeps the table under half
  // full, so a free slot is always reached.
  std::size_t slot = hash & mask;
  while (slots_[slot] != 0) slot = (slot + 1) & mask;
  // Index + 1 keeps 0 free as the mark of an empty slot, so index 0 is stored as 1, with the
  // hash's high 32 bits above it.
  slots_[slot] = (hash & 0xFFFFFFFF00000000ull) | (static_cast<std::uint64_t>(index) + 1);
  ++entries_;
}

void IniDocument::SlotTable::Prefetch(std::uint64_t hash) const {
  __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

template <typename Rehash>
void IniDocument::SlotTable::Insert(std::uint64_t hash, std::uint32_t index, Rehash rehash) {
  // With 8 entries in 16 slots, (8 + 1) * 2 = 18 > 16, so a 32-slot table is built before the
  // ninth insert.
  if ((entries_ + 1) * 2 > slots_.size()) {
    SlotTable larger(entries_ + 1);
    // The caller fills the new table because only it knows which entries are indexed; the new
    // entry goes in afterwards.
    rehash(larger);
    *this = std::move(larger);
  }
  Insert(hash, index);
}

template <typename Matches>
std::optional<std::uint32_t> IniDocument::SlotTable::Find(std::uint64_t hash, Matches matches) const {
  std::size_t mask = slots_.size() - 1;
  // Probing stops at the first free slot, which works because nothing is ever removed from a
  // table.
  for (std::size_t slot = hash & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    std::uint64_t entry = slots_[slot];
    // A differing stored high half rules the entry out without calling `matches`; an equal one
    // only makes it a candidate.
    if ((entry ^ hash) >> 32 != 0) continue;
    auto index = static_cast<std::uint32_t>((entry & 0xFFFFFFFFull) - 1);
    if (matches(index)) return index;
  }
  return std::nullopt;
}

IniDocument::IniDocument(std::string text) : text_(std::move(text)) {
  // Spans hold 32-bit offsets, so bytes past UINT32_MAX are dropped before any view into the text
  // is taken.
  if (text_.size() > UINT32_MAX) text_.resize(UINT32_MAX);
  IniLineReader reader(text_);
  IniTextLine line;
  // Keys are taken only while inside the first section of its name. Each
  // key is added one line late: its slot is fetched from memory while the
  // next line is parsed, which hides most of the wait in a large table.
  bool taking_keys = false;
  std::optional<PendingKey> pending;
  while (reader.Next(line)) {
    IniLine parsed = ClassifyIniLine(line.content);
    if (parsed.kind == IniLineKind::kSection) {
      // The pending key goes in first because AddKey files it under `sections_.back()`, which
      // AddSection is about to change.
      if (pending) AddKey(*std::exchange(pending, std::nullopt));
      // A repeated section name turns key taking off, so that section's keys are neither indexed
      // nor listed.
      taking_keys = !FindSection(parsed.name);
      if (taking_keys) AddSection(parsed.name);
    } else if (parsed.kind == IniLineKind::kKey && taking_keys) {
      // `taking_keys` is set only after AddSection, so `sections_` is not empty here and the key
      // belongs to the last section.
      PendingKey key{parsed, KeyHash(static_cast<std::uint32_t>(sections_.size() - 1), parsed.name)};
      key_slots_.Prefetch(key.hash);
      if (pending) AddKey(*pending);
      pending = key;
    }
  }
  if (pending) AddKey(*pending);
}

IniDocument::Span IniDocument::SpanOf(std::string_view part) const {
  return Span{static_cast<std::uint32_t>(part.data() - text_.data()), static_cast<std::uint32_t>(part.size())};
}

std::uint64_t IniDocument::KeyHash(std::uint32_t section, std::string_view name) {
  // Mixing in the section index spreads the same key name across sections; the shift folds high
  // bits into the low bits that choose the slot.
  std::uint64_t hash = HashIgnoringCase(name) + section * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}

void IniDocument::AddSection(std::string_view name) {
  auto index = static_cast<std::uint32_t>(sections_.size());
  auto keys = static_cast<std::uint32_t>(keys_.size());
  sections_.push_back(Section{SpanOf(name), HashIgnoringCase(name), keys, keys});
  section_slots_.Insert(sections_.back().hash, index, [&](SlotTable& larger) {
    // Repeated names never reach AddSection, so every earlier section is in the table and must be
    // re-inserted.
    for (std::uint32_t i = 0; i < index; ++i) larger.Insert(sections_[i].hash, i);
  });
}

void IniDocument::AddKey(const PendingKey& key) {
  const IniLine& line = key.line;
  const std::uint64_t hash = key.hash;
  Section& section = sections_.back();
  auto index = static_cast<std::uint32_t>(keys_.size());
  std::optional<std::uint32_t> first = key_slots_.Find(hash, [&](std::uint32_t other) {
    // Hashes of other sections can collide, so the `first_key` bound keeps keys of earlier
    // sections from matching.
    return other >= section.first_key && EqualsIgnoringCase(View(keys_[other].name), line.name);
  });
  // A duplicate records its section's first key of that name, and a new name records its own
  // index, so KeyAt can always reach the value that reads give.
  keys_.push_back(Key{SpanOf(line.name), SpanOf(line.value), hash, line.has_value, first.value_or(index)});
  section.end_key = index + 1;
  // Duplicates are not indexed, so lookups only ever find the first key of a name.
  if (first) return;
  key_slots_.Insert(hash, index, [&](SlotTable& larger) {
    for (std::uint32_t k = 0; k < index; ++k) {
      // Only keys that are first of their name are in `key_slots_`, so the rehash re-inserts just
      // those.
      if (keys_[k].first_of_name == k) larger.Insert(keys_[k].hash, k);
    }
  });
}

IniKey IniDocument::KeyAt(std::uint32_t index) const {
  // The value comes from the first key of the name, so a listed duplicate shows what a read would
  // give.
  const Key& first = keys_[keys_[index].first_of_name];
  return IniKey{View(keys_[index].name),
                first.has_value ? std::optional<std::string_view>(View(first.value)) : std::nullopt};
}

std::optional<std::uint32_t> IniDocument::FindSection(std::string_view name) const {
  return section_slots_.Find(HashIgnoringCase(name), [&](std::uint32_t index) {
    return EqualsIgnoringCase(View(sections_[index].name), name);
  });
}

std::optional<std::uint32_t> IniDocument::FindKey(std::uint32_t section, std::string_view name) const {
  const Section& s = sections_[section];
  return key_slots_.Find(KeyHash(section, name), [&](std::uint32_t index) {
    // The range check stops a colliding key from another section from matching.
    return index >= s.first_key && index < s.end_key && EqualsIgnoringCase(View(keys_[index].name), name);
  });
}

bool IniDocument::HasSection(std::string_view section) const { return FindSection(section).has_value(); }

std::optional<std::string_view> IniDocument::Value(std::string_view section, std::string_view key) const {
  std::optional<std::uint32_t> s = FindSection(section);
  if (!s) return std::nullopt;
  std::optional<std::uint32_t> k = FindKey(*s, key);
  // A bare key line is found but has no value, and reads it like a missing key.
  if (!k || !keys_[*k].has_value) return std::nullopt;
  return View(keys_[*k].value);
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  return std::string(Value(section, key).value_or(fallback));
}

std::int32_t IniDocument::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
  return IniInteger(Value(section, key), fallback);
}

bool IniDocument::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  return IniBool(Value(section, key), fallback);
}

}  // namespace websaver
