// An in-memory registry for tests: keys with string values.
#pragma once

#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/registry.h"

namespace websaver::testing {

class FakeRegistry : public Registry {
 public:
  // Adds the key (empty `name`: its default value).
  void SetString(std::string key_path, std::string name, std::string value) {
    keys_[Lower(key_path)][Lower(name)] = std::move(value);
  }
  void AddKey(std::string key_path) { keys_[Lower(key_path)]; }

  bool KeyExists(std::string_view key_path) const override { return keys_.count(Lower(key_path)) != 0; }
  std::optional<std::string> ReadString(std::string_view key_path, std::string_view name) const override {
    auto key = keys_.find(Lower(key_path));
    if (key == keys_.end()) return std::nullopt;
    auto value = key->second.find(Lower(name));
    if (value == key->second.end()) return std::nullopt;
    return value->second;
  }

 private:
  static std::string Lower(std::string_view text) {
    std::string lower(text);
    if (!lower.empty() && lower.front() == '\\') lower.erase(0, 1);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
  }
  std::map<std::string, std::map<std::string, std::string>> keys_;
};

}  // namespace websaver::testing
