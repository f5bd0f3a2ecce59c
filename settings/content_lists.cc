#include "settings/content_lists.h"

#include <unordered_set>

#include "settings/file_helpers.h"
#include "settings/ini_syntax.h"
#include "settings/text_file.h"

namespace websaver {
namespace {

bool IsWebAddress(std::string_view entry) { return entry.find("://") != std::string_view::npos; }

// Replaces "**" by "=", scanning left to right ("***" becomes "=*").
void UnescapeEquals(std::string& entry) {
  std::size_t at = entry.find("**");
  if (at == std::string::npos) return;
  std::string result;
  result.reserve(entry.size());
  std::size_t copied = 0;
  for (; at != std::string::npos; at = entry.find("**", copied)) {
    result.append(entry, copied, at - copied).push_back('=');
    copied = at + 2;
  }
  result.append(entry, copied, std::string::npos);
  entry = std::move(result);
}


}  // namespace

bool ResolveEntry(std::string& entry, const SettingsLocation& location) {
  UnescapeEquals(entry);
  if (entry.empty()) return false;
  if (IsWebAddress(entry) || entry.back() == '/') return true;
  if (FileExists(entry)) return true;
  std::string name = entry.substr(entry.rfind('/') + 1);
  for (std::string candidate : {location.ProgramFolder + name, location.InstallationFolder + "sample/" + name}) {
    if (FileExists(candidate)) {
      entry = std::move(candidate);
      return true;
    }
  }
  return false;
}

void AddPictureFolder(const std::string& folder, ContentList& list) {
  if (!DirectoryExists(folder)) return;
  // Every path the list holds, in any letter case.
  std::unordered_set<std::string, CaseInsensitiveHash, CaseInsensitiveEqual> present(list.begin(), list.end());
  for (std::string_view pattern : {"*.jpg", "*.gif", "*.bmp"}) {
    for (const std::string& name : ListFiles(folder, pattern, true)) {
      std::string path = folder + name;
      if (present.insert(path).second) list.push_back(std::move(path));
    }
  }
}

void AddShortcutFolder(const std::string& folder, ContentList& list) {
  if (!DirectoryExists(folder)) return;
  for (const std::string& name : ListFiles(folder, "*.url", true)) {
    IniDocument shortcut(ReadRegularFile(folder + name).value_or(""));
    std::string url = shortcut.ReadString("InternetShortcut", "URL", "");
    if (!url.empty()) list.push_back(std::move(url));
  }
}

void LoadContentList(const IniDocument& file, std::string_view section, ContentKind kind,
                     const SettingsLocation& location, ContentList& list) {
  for (std::string_view key : file.KeyNames(section)) {
    std::string entry(key);
    if (!ResolveEntry(entry, location)) continue;
    if (!file.ReadBool(section, key, true)) continue;
    // A web address is never a folder, whatever the current folder holds.
    bool folder = kind != ContentKind::kOther && !IsWebAddress(entry) && DirectoryExists(entry);
    if (folder && kind == ContentKind::kPictures) {
      AddPictureFolder(entry, list);
    } else if (folder && kind == ContentKind::kWeb) {
      AddShortcutFolder(entry, list);
    } else {
      list.push_back(std::move(entry));
    }
  }
}

}  // namespace websaver
