// Where a saver keeps what websites leave with it between runs: its
// sign-ins (cookies), local storage and IndexedDB in
// $XDG_DATA_HOME/websaver/<saver name>/, and its pages' HTTP cache in
// $XDG_CACHE_HOME/websaver/page-cache/<saver name>/ (platform/user_folders.h
// says what stands in for a variable that is unset or relative). Each saver
// has folders of its own, and no saver name leads anywhere else.
// Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace websaver {

// The page cache is cleared at start when it has grown past this.
inline constexpr std::uintmax_t kPageCacheLimit = 50 * 1024 * 1024;

struct WebsiteFolders {
  std::string data;
  std::string cache;
};

// The folders of the saver named `saver_name`, from the environment; neither
// ends in '/'. Nothing is made on the disk.
WebsiteFolders WebsiteFoldersOf(std::string_view saver_name);

// `saver_name` as one folder name: as it is, but that '%', '/' and control
// characters are written as "%XX", as is a leading '.', so that "." and ".."
// are ordinary names and no saver's folder is hidden; the empty name is
// "%00". Different names give different folder names, unless both are near
// the longest a folder name may be (255 bytes), where they are cut.
std::string SaverFolderName(std::string_view saver_name);

// Removes `folder` with everything in it when its files (in it and below,
// symbolic links not followed) take more than `limit` bytes together.
// A folder that is not there, or cannot be read, is left alone.
void ClearFolderOverLimit(const std::string& folder, std::uintmax_t limit);

}  // namespace websaver
