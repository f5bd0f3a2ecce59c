// Stand-in for the user's registry (HKEY_CURRENT_USER), read only.
//
// Windows keeps the builder's installation folder in the registry; here it
// lives in ${XDG_CONFIG_HOME:-$HOME/.config}/tamsoria/registry.ini, one
// section per key path:
//
//   [Software\Tamsoria\Web Show]
//   @=/opt/builder
//   Name=text
//   Count=dword:0000001e
//
// "@" is the key's default value; "dword:" marks a 32-bit number in hex, as
// regedit exports it. Section names match without regard to case and a
// leading '\' is ignored, on both sides. The file is read once, when the
// object is made; a missing or unreadable file, or one past kTextFileLimit
// (settings/text_file.h), is an empty registry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/registry.h"
#include "settings/ini_document.h"

namespace websaver {

class RegistryFile : public Registry {
 public:
  // Reads the file at `path`.
  explicit RegistryFile(const std::string& path);

  // The file's place for the current user, from the environment.
  static std::string DefaultPath();

  bool KeyExists(std::string_view key_path) const override;
  std::optional<std::string> ReadString(std::string_view key_path, std::string_view name) const override;
  // "dword:" and one to eight hex digits; anything else is not a number.
  std::optional<std::uint32_t> ReadDword(std::string_view key_path, std::string_view name) const override;

 private:
  // The section holding the key, with or without a leading ''.
  std::optional<std::string> SectionOf(std::string_view key_path) const;
  // The raw text of a value, "dword:" included.
  std::optional<std::string_view> RawValue(std::string_view key_path, std::string_view name) const;

  IniDocument file_;
};

}  // namespace websaver
