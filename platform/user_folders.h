// The user's own base folders, by the XDG base directory rules: a variable
// set to an absolute path names the folder; unset, empty or relative, it is
// ignored and the folder is the usual one under $HOME. None ends in '/'.
// Also the system-wide configuration folders, which an administrator (or
// configuration management) fills for every user of a machine.
// Read from the environment at each call; any thread.
#pragma once

#include <string>
#include <vector>

namespace websaver {

// $XDG_CONFIG_HOME, else $HOME/.config.
std::string UserConfigFolder();
// $XDG_DATA_HOME, else $HOME/.local/share.
std::string UserDataFolder();
// $XDG_CACHE_HOME, else $HOME/.cache.
std::string UserCacheFolder();

// The absolute entries of the colon-separated $XDG_CONFIG_DIRS, most
// important first, relative ones ignored; /etc/xdg when it is unset or
// empty. Each as it is given, a final '/' or not.
std::vector<std::string> SystemConfigFolders();

}  // namespace websaver
