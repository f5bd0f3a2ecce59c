#include "platform/user_folders.h"

#include <cstdlib>

namespace websaver {
namespace {

std::string BaseFolder(const char* variable, const char* under_home) {
  const char* value = std::getenv(variable);
  if (value && *value == '/') return value;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + under_home;
}

}  // namespace

std::string UserConfigFolder() { return BaseFolder("XDG_CONFIG_HOME", "/.config"); }
std::string UserDataFolder() { return BaseFolder("XDG_DATA_HOME", "/.local/share"); }
std::string UserCacheFolder() { return BaseFolder("XDG_CACHE_HOME", "/.cache"); }

}  // namespace websaver
