// The user's part of the system registry (HKEY_CURRENT_USER), read only.
//
// Key paths use '\' between their parts and are matched without regard to
// letter case; a leading '\' is ignored. The real back end is RegistryFile
// (platform/registry_file.h); tests use FakeRegistry (testing/).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace websaver {

class Registry {
 public:
  virtual ~Registry() = default;

  // Whether the key exists; looking never creates it.
  virtual bool KeyExists(std::string_view key_path) const = 0;

  // A string value of the key; `name` empty means the key's default value.
  // nullopt when the key or the value is missing, or the value is not a
  // string.
  virtual std::optional<std::string> ReadString(std::string_view key_path, std::string_view name) const = 0;

  // A 32-bit number value (REG_DWORD) of the key; nullopt when the key or
  // the value is missing, or the value is not a number.
  virtual std::optional<std::uint32_t> ReadDword(std::string_view key_path, std::string_view name) const = 0;
};

}  // namespace websaver
