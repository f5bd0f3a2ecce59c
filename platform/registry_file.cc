/*
 * Reads a read-only registry from an INI file that is loaded once, at construction. Each lookup
 * maps the key path to a section, reads the named value from it, and tells strings from numbers by
 * the "dword:" prefix.
 */
#include "platform/registry_file.h"

#include <charconv>

#include "platform/user_folders.h"
#include "settings/text_file.h"

namespace websaver {
namespace {

constexpr std::string_view kDwordPrefix = "dword:";

}  // namespace

// A path for which ReadRegularFile gives no text becomes an empty document, so every later lookup
// finds nothing.
RegistryFile::RegistryFile(const std::string& path) : file_(ReadRegularFile(path).value_or("")) {}

std::string RegistryFile::DefaultPath() { return UserConfigFolder() + "/tamsoria/registry.ini"; }

std::optional<std::string> RegistryFile::SectionOf(std::string_view key_path) const {
  // Only one leading '\' is stripped. The section is then tried as written and again with a '\'
  // put back, so either spelling in the file matches.
  if (!key_path.empty() && key_path.front() == '\\') key_path.remove_prefix(1);
  std::string section(key_path);
  if (file_.HasSection(section)) return section;
  section.insert(0, "\\");
  if (file_.HasSection(section)) return section;
  return std::nullopt;
}

bool RegistryFile::KeyExists(std::string_view key_path) const { return SectionOf(key_path).has_value(); }

std::optional<std::string_view> RegistryFile::RawValue(std::string_view key_path, std::string_view name) const {
  std::optional<std::string> section = SectionOf(key_path);
  if (!section) return std::nullopt;
  // An empty value name means the key's default value, stored under "@".
  return file_.Value(*section, name.empty() ? "@" : name);
}

std::optional<std::string> RegistryFile::ReadString(std::string_view key_path, std::string_view name) const {
  std::optional<std::string_view> value = RawValue(key_path, name);
  // A number is never returned as a string, so a value of "dword:0000001e" gives nullopt here.
  if (!value || value->starts_with(kDwordPrefix)) return std::nullopt;
  return std::string(*value);
}

std::optional<std::uint32_t> RegistryFile::ReadDword(std::string_view key_path, std::string_view name) const {
  std::optional<std::string_view> value = RawValue(key_path, name);
  if (!value || !value->starts_with(kDwordPrefix)) return std::nullopt;
  std::string_view digits = value->substr(kDwordPrefix.size());
  std::uint32_t number = 0;
  // In base 16, from_chars accepts neither a sign nor a "0x" prefix, so "-1" fails and "0x1" stops
  // at the 'x' and fails the end check.
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
  // More than eight digits are refused even when leading zeros would keep the value in range, and
  // "dword:" with no digits is refused too.
  if (digits.empty() || digits.size() > 8 || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return number;
}

}  // namespace websaver
