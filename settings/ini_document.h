// A parsed INI text that answers the reads the Windows profile-string
// functions answer, without their size limits.
//
// The text is parsed once, in time linear in its size; every read afterwards
// is a hash lookup. Reads follow the grammar of ini_syntax.h and these rules:
//   - The first section of a name counts; later sections of the same name are
//     not seen. Lines before the first section belong to no section.
//   - The first key of a name in that section counts for value reads; key
//     enumeration lists every key line, duplicates included, in file order.
//   - Values are read whole, whatever their length. (Only the first 4 GiB of
//     a text are read: no settings file comes near that.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ini_syntax.h"

namespace websaver {

// One key line of a section, as enumeration gives it.
struct IniKey {
  std::string_view name;
  // What a read of `name` gives: the value of the section's first key of that
  // name (nullopt when that line has no '=').
  std::optional<std::string_view> value;
};

// A value read as a whole number (ParseWholeNumber), else `fallback`.
std::int32_t IniInteger(std::optional<std::string_view> value, std::int32_t fallback);
// IniInteger with 1 or 0 as fallback, true when not 0.
bool IniBool(std::optional<std::string_view> value, bool fallback);

class IniDocument {
 public:
  explicit IniDocument(std::string text);

  bool HasSection(std::string_view section) const;

  // Calls visit(const IniKey&) for each key line of a section, in file
  // order; the views point into this document.
  template <typename Visit>
  void ForEachKey(std::string_view section, Visit&& visit) const {
    std::optional<std::uint32_t> s = FindSection(section);
    if (!s) return;
    for (std::uint32_t k = sections_[*s].first_key; k < sections_[*s].end_key; ++k) visit(KeyAt(k));
  }

  // The value of a key; nullopt when the section or key is missing or the
  // key line has no '='. A present empty value is an empty view.
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;

  // Value, else `fallback`.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // IniInteger and IniBool of Value.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

 private:
  struct Span {
    std::uint32_t begin = 0;
    std::uint32_t size = 0;
  };
  struct Key {
    Span name;
    Span value;
    std::uint64_t hash = 0;  // KeyHash, taken while the line is at hand
    bool has_value = false;
    std::uint32_t first_of_name = 0;  // the section's first key of this name
  };
  // A key line parsed but not added yet.
  struct PendingKey {
    IniLine line;
    std::uint64_t hash;  // KeyHash in the last section
  };
  struct Section {
    Span name;
    std::uint64_t hash = 0;
    std::uint32_t first_key = 0;  // keys_[first_key, end_key) belong to it
    std::uint32_t end_key = 0;
  };

  // Open-addressing hash tables. A slot holds the entry's index + 1 in its
  // low half (0: free) and the high half of the entry's hash in its high
  // half, so most mismatches are told apart without touching the entry.
  class SlotTable {
   public:
    explicit SlotTable(std::size_t entries = 0);
    // Inserts, doubling the table first when it is half full; `rehash(table)`
    // must then insert every entry already in.
    template <typename Rehash>
    void Insert(std::uint64_t hash, std::uint32_t index, Rehash rehash);
    void Insert(std::uint64_t hash, std::uint32_t index);
    // Starts loading the slot where a lookup of `hash` begins.
    void Prefetch(std::uint64_t hash) const;
    // The index of the first entry with `hash` that `matches` accepts.
    template <typename Matches>
    std::optional<std::uint32_t> Find(std::uint64_t hash, Matches matches) const;

   private:
    std::vector<std::uint64_t> slots_;
    std::size_t entries_ = 0;
  };

  std::string_view View(Span span) const { return std::string_view(text_).substr(span.begin, span.size); }
  Span SpanOf(std::string_view part) const;
  static std::uint64_t KeyHash(std::uint32_t section, std::string_view name);
  std::optional<std::uint32_t> FindSection(std::string_view name) const;
  std::optional<std::uint32_t> FindKey(std::uint32_t section, std::string_view name) const;
  void AddSection(std::string_view name);
  // Adds a key line to the last section, indexed unless its name is taken.
  void AddKey(const PendingKey& key);
  IniKey KeyAt(std::uint32_t index) const;

  std::string text_;
  std::vector<Section> sections_;
  std::vector<Key> keys_;
  SlotTable section_slots_;
  SlotTable key_slots_;
};

}  // namespace websaver
