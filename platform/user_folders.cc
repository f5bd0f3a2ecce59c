/*
 * Builds the XDG base folder paths from the environment at each call, falling back to fixed
 * folders under $HOME.
 */
#include "platform/user_folders.h"

#include <cstdlib>
#include <string_view>

namespace websaver {
namespace {

std::string BaseFolder(const char* variable, const char* under_home) {
  const char* value = std::getenv(variable);
  if (value && *value == '/') return value;
  const char* home = std::getenv("HOME");
  // With HOME unset as well, the result is just the suffix, such as "/.config".
  return std::string(home ? home : "") + under_home;
}

}  // namespace

std::string UserConfigFolder() { return BaseFolder("XDG_CONFIG_HOME", "/.config"); }
std::string UserDataFolder() { return BaseFolder("XDG_DATA_HOME", "/.local/share"); }
std::string UserCacheFolder() { return BaseFolder("XDG_CACHE_HOME", "/.cache"); }

std::vector<std::string> SystemConfigFolders() {
  const char* value = std::getenv("XDG_CONFIG_DIRS");
  std::string_view entries = value && *value ? value : "/etc/xdg";
  std::vector<std::string> folders;
  while (true) {
    const std::size_t colon = entries.find(':');
    const std::string_view entry = entries.substr(0, colon);
    // Empty entries from "::" and relative entries are skipped. At the last entry find gives npos,
    // and substr then takes the rest.
    if (!entry.empty() && entry.front() == '/') folders.emplace_back(entry);
    if (colon == std::string_view::npos) return folders;
    entries.remove_prefix(colon + 1);
  }
}

}  // namespace websaver
