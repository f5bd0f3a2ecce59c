/*
 * Turns a saver's name into the folders its website data is kept in, and clears a cache folder
 * that has grown too big. SaverFolderName makes the name one path component, WebsiteFoldersOf puts
 * it under the user's data and cache folders, and WebsiteData's constructor calls
 * ClearFolderOverLimit on the page cache before WebKit opens it.
 */
#include "platform/website_folder.h"

#include <filesystem>
#include <system_error>

#include "core/percent_encoding.h"
#include "platform/user_folders.h"

namespace websaver {
namespace {

// The longest name a folder may have on the usual file systems.
constexpr std::size_t kLongestName = 255;

// A leading '.' is escaped so a name can never be "." or "..", nor a hidden folder; bytes from
// 0x80 on stay as they are.
bool NeedsEscape(unsigned char byte, bool first) {
  return byte < 0x20 || byte == 0x7F || byte == '%' || byte == '/' || (first && byte == '.');
}

}  // namespace

std::string SaverFolderName(std::string_view saver_name) {
  // An empty name would make the saver's folder its parent, so it gets a name of its own.
  if (saver_name.empty()) return "%00";
  std::string name;
  for (std::size_t i = 0; i < saver_name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(saver_name[i]);
    std::string piece(1, saver_name[i]);
    if (NeedsEscape(byte, i == 0)) {
      piece.clear();
      AppendPercentEncoded(piece, byte);
    }
    // Stops before any piece that would pass 255 bytes, so an escape is never cut in half.
    if (name.size() + piece.size() > kLongestName) break;
    name += piece;
  }
  return name;
}

WebsiteFolders WebsiteFoldersOf(std::string_view saver_name) {
  const std::string folder = SaverFolderName(saver_name);
  return {UserDataFolder() + "/websaver/" + folder, UserCacheFolder() + "/websaver/page-cache/" + folder};
}

void ClearFolderOverLimit(const std::string& folder, std::uintmax_t limit) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::uintmax_t total = 0;
  for (fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && entry != end; entry.increment(error)) {
    // Symbolic links are not followed; only regular files count toward the total.
    if (entry->symlink_status(error).type() != fs::file_type::regular) continue;
    const std::uintmax_t size = entry->file_size(error);
    if (!error) total += size;
    // A file whose size cannot be read is skipped, and clearing the error keeps the loop going.
    error.clear();
  }
  if (total > limit) fs::remove_all(folder, error);
}

}  // namespace websaver
