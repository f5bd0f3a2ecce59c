// An in-memory registry for tests: keys with string and number values.
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/registry.h"

namespace websaver::testing {

// Keeps string values and number values in two separate maps, both keyed by the lowered key path
// and then the lowered value name, so a string and a number under one name never overwrite each
// other; only keys_ decides whether a key exists.
class FakeRegistry : public Registry {
 public:
  // Adds the key (empty `name`: its default value).
  void SetString(std::string key_path, std::string name, std::string value) {
    keys_[Lower(key_path)][Lower(name)] = std::move(value);
  }
  void SetDword(std::string key_path, std::string name, std::uint32_t value) {
    dwords_[Lower(key_path)][Lower(name)] = value;
    // Touching keys_ makes a key that holds only numbers answer true to KeyExists.
    keys_[Lower(key_path)];
  }
  // Makes a key with no values, which KeyExists finds but both reads answer nullopt for.
  void AddKey(std::string key_path) { keys_[Lower(key_path)]; }

  bool KeyExists(std::string_view key_path) const override { return keys_.count(Lower(key_path)) != 0; }
  std::optional<std::string> ReadString(std::string_view key_path, std::string_view name) const override {
    return Find(keys_, key_path, name);
  }
  std::optional<std::uint32_t> ReadDword(std::string_view key_path, std::string_view name) const override {
    return Find(dwords_, key_path, name);
  }

 private:
  template <typename Value>
  using Keys = std::map<std::string, std::map<std::string, Value>>;

  // Answers nullopt both when the key is missing and when the key lacks the name, so callers
  // cannot tell the two cases apart.
  template <typename Value>
  static std::optional<Value> Find(const Keys<Value>& keys, std::string_view key_path, std::string_view name) {
    auto key = keys.find(Lower(key_path));
    if (key == keys.end()) return std::nullopt;
    auto value = key->second.find(Lower(name));
    if (value == key->second.end()) return std::nullopt;
    return value->second;
  }

  // Each path and name goes through this on both writes and reads, so "\Software\X" and
  // "software\x" reach the same entry; only one leading backslash is dropped, and "\\x" keeps the
  // second one.
  static std::string Lower(std::string_view text) {
    std::string lower(text);
    if (!lower.empty() && lower.front() == '\\') lower.erase(0, 1);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
  }
  Keys<std::string> keys_;
  Keys<std::uint32_t> dwords_;
};

}  // namespace websaver::testing
