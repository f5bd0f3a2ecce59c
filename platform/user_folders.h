// The user's own base folders, by the XDG base directory rules: a variable
// set to an absolute path names the folder; unset, empty or relative, it is
// ignored and the folder is the usual one under $HOME. None ends in '/'.
// Read from the environment at each call; any thread.
#pragma once

#include <string>

namespace websaver {

// $XDG_CONFIG_HOME, else $HOME/.config.
std::string UserConfigFolder();
// $XDG_DATA_HOME, else $HOME/.local/share.
std::string UserDataFolder();
// $XDG_CACHE_HOME, else $HOME/.cache.
std::string UserCacheFolder();

}  // namespace websaver
