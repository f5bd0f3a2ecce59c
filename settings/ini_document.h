// A parsed INI text that answers the reads the Windows profile-string
// functions answer, without their size limits.
//
// The text is parsed once, in time linear in its size; every read afterwards
// is a hash lookup. Reads follow the grammar of ini_syntax.h and these rules:
//   - The first section of a name counts; later sections of the same name are
//     not seen. Lines before the first section belong to no section.
//   - The first key of a name in that section counts for value reads; key
//     enumeration lists every key line, duplicates included, in file order.
//   - Values are read whole, whatever their length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace websaver {

class IniDocument {
 public:
  IniDocument() = default;
  explicit IniDocument(std::string text);

  bool HasSection(std::string_view section) const;

  // The key names of a section in file order; views into this document.
  std::vector<std::string_view> KeyNames(std::string_view section) const;

  // The value of a key; nullopt when the section or key is missing or the
  // key line has no '='. A present empty value is an empty view.
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;

  // Value, else `fallback`.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // Value as a whole number (ParseWholeNumber), else `fallback`.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
  // ReadInteger with 1 or 0 as fallback, true when not 0.
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

 private:
  struct Span {
    std::size_t begin = 0;
    std::size_t size = 0;
  };
  struct Key {
    Span name;
    Span value;
    bool has_value = false;
  };
  struct Section {
    Span name;
    std::size_t first_key = 0;  // keys_[first_key, end_key) belong to it
    std::size_t end_key = 0;
  };

  std::string_view View(Span span) const { return std::string_view(text_).substr(span.begin, span.size); }
  Span SpanOf(std::string_view part) const;
  std::optional<std::size_t> FindSection(std::string_view name) const;
  std::optional<std::size_t> FindKey(std::size_t section, std::string_view name) const;
  void InsertSectionSlot(std::size_t index);
  void IndexKeys();

  std::string text_;
  std::vector<Section> sections_;
  std::vector<Key> keys_;
  // Open-addressing tables of index + 1 (0 marks a free slot); their size is
  // a power of two at least twice the number of entries.
  std::vector<std::uint32_t> section_slots_;
  std::vector<std::uint32_t> key_slots_;
  std::vector<std::uint32_t> key_section_;  // section of each key, for key_slots_
};

}  // namespace websaver
