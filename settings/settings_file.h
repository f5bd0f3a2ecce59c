// The settings file "<saver name>.002" beside the program: where it is, how
// it is read into TSaverSetting at start, and how the record is written back.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/random_generator.h"
#include "core/registry.h"
#include "settings/ini_document.h"
#include "settings/saver_setting.h"

namespace websaver {

// Where the settings live; fixed once at start.
struct SettingsLocation {
  std::string ProgramFolder;       // ends in '/'
  std::string SaverName;           // normally the program's name without extension
  std::string SettingsFile;        // ProgramFolder + SaverName + ".002"
  std::string SaveFile;            // where the settings dialog saves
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
};

struct LoadedSettings {
  SettingsLocation location;
  TSaverSetting setting;
};

// The start-up load, in every run mode: seeds `random` from the time of day,
// locates the settings, reads the five content lists and then every key.
// Never fails: whatever cannot be read takes its default.
LoadedSettings LoadSettingsAndContent(const SettingsSources& sources, RandomGenerator& random);

// Fixes the program folder, saver name, settings file and installation
// folder. A saver name holding a "~" (a short alias of a long name) keeps
// its own settings file when there is one; otherwise it becomes the name of
// the first "<text before the ~>*.002" file of the program folder, when one
// matches. The installation folder is the default value of the registry key
// "Software\Tamsoria\<saver name>", else of "Software\Tamsoria\VexoPro",
// followed by '/'; when that leaves fewer than 3 characters, one of the
// builder's usual folders.
SettingsLocation LocateSettings(const SettingsSources& sources);

// Fills every field of `setting` except the five content lists. A relative
// Back_Image_Filename is put under the installation folder; one that begins
// with '/' or holds a ':' (a Windows drive letter) is kept as it was read.
void ReadSettings(const IniDocument& file, const SettingsLocation& location, TSaverSetting& setting);

// A change to a settings file's text beyond its keys: given the text, the
// text to write.
using IniTextEdit = std::function<std::string(std::string_view)>;

// Writes the 75 "Set" and "Caption" keys of `setting` to the settings file,
// then applies `also` (when set) to the resulting text, all in one write, all
// of it or none (see RewriteFileAtomically); "Transitions", the content
// sections, Author, Website, ScrEmail and every other line stay as they are
// unless `also` changes them. Never throws; returns whether the file was
// written. The settings dialog ignores a failure, as the builder's
// screensavers always have.
bool WriteSettings(const TSaverSetting& setting, const std::string& settings_file, const IniTextEdit& also = {});

}  // namespace websaver
