// The settings file "<saver name>.002": where it is read from (the user's
// own copy, the file beside the program, or system-wide defaults), how it is
// read into TSaverSetting at start, and where and how the record is written
// back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/random_generator.h"
#include "core/registry.h"
#include "settings/file_helpers.h"
#include "settings/ini_document.h"
#include "settings/saver_setting.h"

namespace websaver {

// Where the settings live; fixed once at start.
struct SettingsLocation {
  std::string ProgramFolder;       // ends in '/'
  std::string SaverName;           // normally the program's name without extension
  std::string SettingsFile;        // the file the settings are read from (see LocateSettings)
  std::string SaveFile;            // the file the settings dialog saves to (see LocateSettings)
  std::string InstallationFolder;  // the builder's folder, ends in '/'
};

// What locating the settings needs to know of the system.
struct SettingsSources {
  std::string program_path;  // full path the program was started as
  const Registry& registry;
  // The builder's usual installation folders, used when the registry names
  // none: the first when it exists, else the second.
  std::string preferred_installation_folder = "/opt/quorvel/Screensaver Pro/";
  std::string fallback_installation_folder = "/opt/quorvel/Screensaver/";
  // The configuration folders of the XDG base-directory rules, each with or
  // without a final '/': the user's own (empty: there is none) and the
  // system-wide ones, most important first. The settings are looked for in
  // their "websaver/".
  std::string user_config_folder = {};
  std::vector<std::string> system_config_folders = {};
  // Whether this user may write a file at a path (see MayWriteFile).
  std::function<bool(const std::string&)> may_write = MayWriteFile;
};

struct LoadedSettings {
  SettingsLocation location;
  TSaverSetting setting;
};

// The start-up load, in every run mode: seeds `random` from the time of day,
// locates the settings, reads the five content lists and then every key.
// Never fails: whatever cannot be read takes its default.
LoadedSettings LoadSettingsAndContent(const SettingsSources& sources, RandomGenerator& random);

// Fixes the program folder, saver name, settings file, save file and
// installation folder. A saver name holding a "~" (a short alias of a long
// name) keeps its own settings file beside the program when there is one;
// otherwise it becomes the name of the first "<text before the ~>*.002" file
// of the program folder, when one matches.
//
// The settings file is the first of these that exists: the user's own copy
// "<user config folder>websaver/<saver name>.002", the file beside the
// program "<program folder><saver name>.002", the system-wide defaults
// "<system config folder>websaver/<saver name>.002" of each system folder in
// turn. When none exists, it is the file beside the program.
//
// The save file is the user's own copy when that is the settings file (a
// save elsewhere would be hidden by it); else the file beside the program
// when this user may write it; else the user's own copy. Without a user
// config folder, it is the file beside the program.
//
// The installation folder is the default value of the registry key
// "Software\Tamsoria\<saver name>", else of "Software\Tamsoria\VexoPro",
// followed by '/'; when that leaves fewer than 3 characters, one of the
// builder's usual folders.
SettingsLocation LocateSettings(const SettingsSources& sources);

// The highest WebMonitors value. What the monitors other than the primary
// show during a show: 0 nothing (they stay black), 1 the primary's pages as
// well, 2 a rotation of pages of their own.
inline constexpr std::int32_t kMaxWebMonitors = 2;

// The range of WebMemoryLimit, in MiB: below it a page's process could not
// even show an empty page; above it the limit would never be reached.
inline constexpr std::int32_t kLeastWebMemoryLimit = 128;
inline constexpr std::int32_t kMostWebMemoryLimit = 65536;

// Fills every field of `setting` except the five content lists. A relative
// Back_Image_Filename is put under the installation folder; one that begins
// with '/' or holds a ':' (a Windows drive letter) is kept as it was read.
// A WebMonitors value outside 0 to kMaxWebMonitors reads as 0; a
// WebMemoryLimit outside kLeastWebMemoryLimit to kMostWebMemoryLimit reads
// as its default.
void ReadSettings(const IniDocument& file, const SettingsLocation& location, TSaverSetting& setting);

// A further change to the settings text, made after the keys are written and
// in the same atomic write: takes the text, returns the new text.
using IniTextEdit = std::function<std::string(std::string_view)>;

// Writes the 75 "Set" and "Caption" keys of `setting` to the location's save
// file, then applies `also` when it is set, all of it or none (see
// RewriteFileAtomically); "Transitions", the content sections, WebMonitors,
// WebPreload, WebMemoryLimit, Author, Website, ScrEmail and every other line stay as they are unless
// `also` changes them. A save file that is not the settings file and does not exist
// yet starts as a copy of the settings file's whole text, byte for byte, so
// that nothing it holds is lost when the next start reads the save file
// instead; missing folders on its way are made, for this user only (mode
// 0700).
// Never throws. Returns nullopt when the file was written, else why not, in
// a few words a person can read.
std::optional<std::string> WriteSettings(const TSaverSetting& setting, const SettingsLocation& location,
                                         const IniTextEdit& also = {});

}  // namespace websaver
