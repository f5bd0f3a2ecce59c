#include "settings/content_lists.h"

#include <unordered_set>

#include "core/ignoring_case.h"
#include "settings/file_helpers.h"
#include "settings/text_file.h"

namespace websaver {
namespace {

bool IsWebAddress(std::string_view entry) { return entry.find("://") != std::string_view::npos; }

// A folder ends in its separator: '/' here, a backslash in a file made on
// Windows. Such a Windows folder does not exist here and is kept as one
// entry, as any missing folder is.
bool IsFolder(std::string_view entry) { return entry.back() == '/' || entry.back() == '\\'; }

}  // namespace

std::string EscapeEquals(std::string_view entry) {
  std::string key;
  key.reserve(entry.size());
  for (char c : entry) {
    if (c == '=') {
      key += "**";
    } else {
      key += c;
    }
  }
  return key;
}

std::string UnescapeEquals(std::string_view key) {
  std::string entry;
  entry.reserve(key.size());
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (key[i] == '*' && i + 1 < key.size() && key[i + 1] == '*') {
      entry += '=';
      ++i;
    } else {
      entry += key[i];
    }
  }
  return entry;
}

bool ResolveEntry(std::string& entry, const SettingsLocation& location) {
  entry = UnescapeEquals(entry);
  if (entry.empty()) return false;
  if (IsWebAddress(entry) || IsFolder(entry)) return true;
  if (FileExists(entry)) return true;
  // Drive letters and backslashes of a file made on Windows never name a
  // file here; the name after them may, beside the program.
  std::string name = entry.substr(entry.find_last_of("/\\:") + 1);
  if (name.empty()) return false;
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
  file.ForEachKey(section, [&](const IniKey& key) {
    std::string entry(key.name);
    if (!ResolveEntry(entry, location)) return;
    // The switch is read under the key as written, before "**" became "=".
    if (!IniBool(key.value, true)) return;
    // A web address is never a folder, whatever the current folder holds.
    bool folder = kind != ContentKind::kOther && !IsWebAddress(entry) && DirectoryExists(entry);
    if (folder && kind == ContentKind::kPictures) {
      AddPictureFolder(entry, list);
    } else if (folder && kind == ContentKind::kWeb) {
      AddShortcutFolder(entry, list);
    } else {
      list.push_back(std::move(entry));
    }
  });
}

}  // namespace websaver
