// The five content lists (Pictures, Music, Flash, Video, Web), built from the
// sections of the same names in the settings file.
//
// Each key of a content section is one entry, its value a switch: 0 is off,
// anything else (or nothing) is on. Entries are web addresses (holding
// "://"), folders (ending in '/', or in a backslash when written on
// Windows), or files; "**" in an entry stands for '='.
#pragma once

#include <string>
#include <string_view>

#include "settings/ini_document.h"
#include "settings/saver_setting.h"
#include "settings/settings_file.h"

namespace websaver {

// How a list treats an entry that names an existing folder.
enum class ContentKind {
  kPictures,  // replaced by the folder's .jpg, .gif and .bmp files
  kWeb,       // replaced by the addresses of the folder's .url shortcuts
  kOther,     // kept as one entry
};

// The key an entry is stored under: every '=' of `entry` written as "**".
std::string EscapeEquals(std::string_view entry);

// The entry a key stands for: every "**" of `key` made '=', scanning left to
// right ("***" becomes "=*"). Not every entry survives EscapeEquals and
// this: one holding "*=" or "**" reads back differently.
std::string UnescapeEquals(std::string_view key);

// Appends the switched-on, resolvable entries of `section`, in file order.
void LoadContentList(const IniDocument& file, std::string_view section, ContentKind kind,
                     const SettingsLocation& location, ContentList& list);

// Turns a key name into an entry in place; false means the key is skipped.
// Web addresses and folders are taken as they are; a file is taken when it
// exists as named, else by its file-name part beside the program, else among
// the installation folder's "sample/" files. The file-name part is the text
// after the last '/', backslash or ':', so that the Windows paths
// "C:\Music\a.mp3", "D:a.mp3" and "\\server\share\a.mp3" all give "a.mp3";
// an entry whose file-name part is empty ("C:") is skipped.
bool ResolveEntry(std::string& entry, const SettingsLocation& location);

// Appends the pictures of `folder` (ending in '/'): its .jpg, then .gif, then
// .bmp files, each in name order (ComesBeforeByName), skipping any path the
// list already holds in any letter case.
void AddPictureFolder(const std::string& folder, ContentList& list);

// Appends the non-empty "URL" of section "InternetShortcut" of each .url file
// in `folder` (ending in '/'), in the shortcuts' name order
// (ComesBeforeByName), unchanged, duplicates kept. A shortcut that
// ReadRegularFile refuses (past kTextFileLimit, say) adds nothing.
void AddShortcutFolder(const std::string& folder, ContentList& list);

}  // namespace websaver
