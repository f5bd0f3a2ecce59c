/*
 * Finds, reads and writes the saver's settings file. LocateSettings fixes the paths once.
 * LoadSettingsAndContent reads the chosen file into an IniDocument, fills the content lists, and
 * then ReadSettings fills the other fields. WriteSettings turns the same table into IniWrites and
 * applies them inside an atomic rewrite of the save file. kSettingKeys is the one table both
 * directions walk, so a key's section, name, type and whether it is saved all come from a single
 * entry.
 */
#include "settings/settings_file.h"

#include <array>
#include <exception>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "settings/content_lists.h"
#include "settings/file_helpers.h"
#include "settings/ini_writer.h"
#include "settings/text_file.h"
#include "settings/whole_number.h"

namespace websaver {
namespace {

// The settings file `file_name` in configuration folder `folder`: in its
// "websaver/".
std::string ConfigFile(const std::string& folder, const std::string& file_name) {
  // A '/' is added only when the folder lacks one: "/etc/xdg" and "/etc/xdg/" both give
  // "/etc/xdg/websaver/<file_name>".
  return folder + (folder.ends_with('/') ? "" : "/") + "websaver/" + file_name;
}

// One entry of kSettingKeys: a section, a key name and a pointer to the field. The field's type
// decides how the value is read and written. With written false, ReadSettings still reads the key
// but WriteSettings leaves it out.
struct SettingKey {
  std::string_view section;
  std::string_view name;
  std::variant<bool TSaverSetting::*, std::int32_t TSaverSetting::*, std::string TSaverSetting::*> field;
  bool written = true;
};

// #field turns the member name into the key name, so renaming a TSaverSetting field also renames
// its key in every file read or written.
#define WEBSAVER_KEY(section, field) \
  SettingKey { section, #field, &TSaverSetting::field }
#define WEBSAVER_READ_ONLY_KEY(section, field) \
  SettingKey { section, #field, &TSaverSetting::field, false }

// Every key of "Set" and "Caption", in the order the writer adds them to a
// new file; last the keys it never writes: WebMonitors and WebPreload,
// which the settings dialog writes only when they are changed,
// WebMemoryLimit, which only a person editing the file sets, and the
// builder's own three.
const std::array kSettingKeys = {
    WEBSAVER_KEY("Set", StetchImage),
    WEBSAVER_KEY("Set", RandomImage),
    WEBSAVER_KEY("Set", AllowReverseTransition),
    WEBSAVER_KEY("Set", ClearOldImage),
    WEBSAVER_KEY("Set", PlayMusic),
    WEBSAVER_KEY("Set", RandomMusic),
    WEBSAVER_KEY("Set", LoopMusic),
    WEBSAVER_KEY("Set", ImageInterval),
    WEBSAVER_KEY("Set", BackgroundColor),
    WEBSAVER_KEY("Set", EffectSpeed2),
    WEBSAVER_KEY("Set", PicturePath),
    WEBSAVER_KEY("Set", MusicPath),
    WEBSAVER_KEY("Caption", ForceHide),
    WEBSAVER_KEY("Caption", Position),
    WEBSAVER_KEY("Caption", X),
    WEBSAVER_KEY("Caption", Y),
    WEBSAVER_KEY("Caption", FontName),
    WEBSAVER_KEY("Caption", FontSize),
    WEBSAVER_KEY("Caption", FontColor),
    WEBSAVER_KEY("Caption", FontBold),
    WEBSAVER_KEY("Caption", FontItalic),
    WEBSAVER_KEY("Caption", FontUnderline),
    WEBSAVER_KEY("Caption", FontStrikeout),
    WEBSAVER_KEY("Set", MouseMove),
    WEBSAVER_KEY("Set", MousePress),
    WEBSAVER_KEY("Set", KeyboardPress),
    WEBSAVER_KEY("Set", ShowCursor),
    WEBSAVER_KEY("Set", OnlyEscKeyExit),
    WEBSAVER_KEY("Set", FlashRandom),
    WEBSAVER_KEY("Set", FlashMute),
    WEBSAVER_KEY("Set", FlashSize),
    WEBSAVER_KEY("Set", FlashQuality),
    WEBSAVER_KEY("Set", FlashColor),
    WEBSAVER_KEY("Set", FlashStopTime),
    WEBSAVER_KEY("Set", FlashDownloadTime),
    WEBSAVER_KEY("Set", VideoRandom),
    WEBSAVER_KEY("Set", VideoMute),
    WEBSAVER_KEY("Set", VideoSize),
    WEBSAVER_KEY("Set", VideoDownloadTime),
    WEBSAVER_KEY("Set", VideoShowStatus),
    WEBSAVER_KEY("Set", VideoPreview),
    WEBSAVER_KEY("Set", FlashPreview),
    WEBSAVER_KEY("Set", WebRandom),
    WEBSAVER_KEY("Set", WebImage),
    WEBSAVER_KEY("Set", WebSound),
    WEBSAVER_KEY("Set", WebVideo),
    WEBSAVER_KEY("Set", WebScript),
    WEBSAVER_KEY("Set", WebActiveX),
    WEBSAVER_KEY("Set", WebOffline),
    WEBSAVER_KEY("Set", WebHideScrollBar),
    WEBSAVER_KEY("Set", WebFlatBorder),
    WEBSAVER_KEY("Set", WebStopPopup),
    WEBSAVER_KEY("Set", WebInterval),
    WEBSAVER_KEY("Set", WebMaxInterval),
    WEBSAVER_KEY("Set", WebShowStatus),
    WEBSAVER_KEY("Set", RandomPosition),
    WEBSAVER_KEY("Set", ScrName),
    WEBSAVER_KEY("Set", BuildName),
    WEBSAVER_KEY("Set", BuildAuthor),
    WEBSAVER_KEY("Set", BuildWebsite),
    WEBSAVER_KEY("Set", BuildEmail),
    WEBSAVER_KEY("Set", nagText),
    WEBSAVER_KEY("Set", IconFile),
    WEBSAVER_KEY("Set", ImageEncrypt),
    WEBSAVER_KEY("Set", HideQuorvelText),
    WEBSAVER_KEY("Set", Build_NotCreateIcons),
    WEBSAVER_KEY("Set", Build_DisableSetupPrompt),
    WEBSAVER_KEY("Set", Build_AddPassword),
    WEBSAVER_KEY("Set", Build_AddNagWindow),
    WEBSAVER_KEY("Set", NoUserSetting),
    WEBSAVER_KEY("Set", Back_Mode_UseColor),
    WEBSAVER_KEY("Set", Back_Image_UseTiled),
    WEBSAVER_KEY("Set", Back_Image_Filename),
    WEBSAVER_KEY("Set", Back_Image_Path),
    WEBSAVER_KEY("Set", MediaPlayerMp3),
    WEBSAVER_READ_ONLY_KEY("Set", WebMonitors),
    WEBSAVER_READ_ONLY_KEY("Set", WebPreload),
    WEBSAVER_READ_ONLY_KEY("Set", WebMemoryLimit),
    WEBSAVER_READ_ONLY_KEY("Set", Author),
    WEBSAVER_READ_ONLY_KEY("Set", Website),
    WEBSAVER_READ_ONLY_KEY("Set", ScrEmail),
};

#undef WEBSAVER_KEY
#undef WEBSAVER_READ_ONLY_KEY

// Transitions 119 to 122 are off unless the file says otherwise; 0 is never on.
std::bitset<128> DefaultTransitions() {
  std::bitset<128> transitions;
  // All 128 bits start on; clearing bit 0 and bits 119 to 122 leaves 123 on.
  transitions.set();
  transitions.reset(0);
  for (int n = 119; n <= 122; ++n) transitions.reset(n);
  return transitions;
}

// A key named k with a false value switches transition k / 3 off; a true
// value never switches one back on.
void ReadTransitions(const IniDocument& file, std::bitset<128>& transitions) {
  file.ForEachKey("Transitions", [&](const IniKey& key) {
    // IniBool is given false as its default, so any value not read as true switches the transition
    // off; the tests show "9=no" doing so.
    if (IniBool(key.value, false)) return;
    std::optional<std::int32_t> number = ParseWholeNumber(key.name);
    if (!number) return;
    // Integer division truncates toward zero. Names 30, 31 and 32 all give transition 10, and -2
    // gives 0, which is already off. -3 gives -1, which the range check drops.
    std::int32_t transition = *number / 3;
    if (transition >= 0 && transition < 128) transitions.reset(static_cast<std::size_t>(transition));
  });
}

std::string InstallationFolderFromRegistry(const Registry& registry, const std::string& saver_name) {
  // When the saver's own key exists, the second key is never tried, even if the value is empty.
  // That leaves just "/", and LocateSettings then falls back. A '/' is always appended, so a value
  // already ending in '/' gets a second one.
  for (std::string key : {"Software\\Tamsoria\\" + saver_name, std::string("Software\\Tamsoria\\VexoPro")}) {
    if (registry.KeyExists(key)) return registry.ReadString(key, "").value_or("") + "/";
  }
  return "";
}

}  // namespace

SettingsLocation LocateSettings(const SettingsSources& sources) {
  SettingsLocation location;
  location.ProgramFolder = ProgramFolder(sources.program_path);
  location.SaverName = NameWithoutExt(sources.program_path);
  // A "~" means the program was started under a short alias of a long name:
  // the settings file of the long name is the one beside it that matches.
  // A saver whose own name holds a "~" has its own file, which comes first.
  std::size_t tilde = location.SaverName.find('~');
  // The check for the saver's own file comes first, so a saver such as "Web~Show" that has
  // "Web~Show.002" is not renamed after some other "Web*.002" file.
  if (tilde != std::string::npos && !FileExists(location.ProgramFolder + location.SaverName + ".002")) {
    std::vector<std::string> matches =
        ListFiles(location.ProgramFolder, location.SaverName.substr(0, tilde) + "*.002", false);
    // The first listed match becomes the saver name. The tests show it arrives without ".002", and
    // every path built below uses it.
    if (!matches.empty()) location.SaverName = matches.front();
  }
  const std::string file_name = location.SaverName + ".002";
  const std::string beside = location.ProgramFolder + file_name;
  // The saver name is a file name and so holds no '/'; were it ever to hold
  // one, it must not lead out of the configuration folders.
  const bool plain_name = file_name.find('/') == std::string::npos;
  // This is empty when there is no user folder or the name holds a '/'. An empty candidate is
  // skipped below, and for the save file it means the file beside the program.
  const std::string user_file =
      plain_name && !sources.user_config_folder.empty() ? ConfigFile(sources.user_config_folder, file_name) : "";
  // The order is the precedence: the user's copy, then the file beside the program, then each
  // system folder in turn.
  std::vector<std::string> candidates = {user_file, beside};
  if (plain_name) {
    for (const std::string& folder : sources.system_config_folders) {
      candidates.push_back(ConfigFile(folder, file_name));
    }
  }
  // This default holds when no candidate exists, so a first save creates the file beside the
  // program.
  location.SettingsFile = beside;
  for (const std::string& candidate : candidates) {
    if (!candidate.empty() && FileExists(candidate)) {
      location.SettingsFile = candidate;
      break;
    }
  }
  // If the user's copy exists, the save goes there. If not, and the file beside the program is
  // writable, it goes beside the program. If that file is not writable, it goes to the user's
  // copy, which WriteSettings creates along with its folders.
  if (!user_file.empty() && location.SettingsFile == user_file) {
    location.SaveFile = user_file;
  } else if (user_file.empty() || sources.may_write(beside)) {
    location.SaveFile = beside;
  } else {
    location.SaveFile = user_file;
  }

  location.InstallationFolder = InstallationFolderFromRegistry(sources.registry, location.SaverName);
  // Fewer than 3 characters covers "/" from an empty registry value and "a/" from a one-character
  // one; "/a/" is kept.
  if (location.InstallationFolder.size() < 3) {
    location.InstallationFolder = DirectoryExists(sources.preferred_installation_folder)
                                      ? sources.preferred_installation_folder
                                      : sources.fallback_installation_folder;
  }
  return location;
}

void ReadSettings(const IniDocument& file, const SettingsLocation& location, TSaverSetting& setting) {
  // Transitions are filled apart from kSettingKeys, because their section holds numbered names
  // rather than one key per field.
  setting.Transitions = DefaultTransitions();
  ReadTransitions(file, setting.Transitions);

  // A fresh record supplies each key's default. Back_Image_Path is the only default that depends
  // on the location.
  TSaverSetting defaults;
  defaults.Back_Image_Path = location.InstallationFolder + "background/";
  for (const SettingKey& key : kSettingKeys) {
    // std::visit calls the lambda with the pointer's own type, and if constexpr picks the matching
    // reader. Only the three field types the variant lists can appear here.
    std::visit(
        [&](auto field) {
          using Value = std::remove_cvref_t<decltype(setting.*field)>;
          if constexpr (std::is_same_v<Value, bool>) {
            // The default is used when the key is missing or unreadable; for example,
            // WebMaxInterval=lots reads as 15.
            setting.*field = file.ReadBool(key.section, key.name, defaults.*field);
          } else if constexpr (std::is_same_v<Value, std::int32_t>) {
            setting.*field = file.ReadInteger(key.section, key.name, defaults.*field);
          } else {
            setting.*field = file.ReadString(key.section, key.name, defaults.*field);
          }
        },
        key.field);
  }

  // 0, the default, is allowed too. 6, -1 and an unreadable value all end as 0.
  if (setting.Position < 1 || setting.Position > 5) setting.Position = 0;
  if (setting.WebMonitors < 0 || setting.WebMonitors > kMaxWebMonitors) setting.WebMonitors = 0;
  // An out-of-range value takes the default rather than the nearest bound: 127 reads as 1024, not
  // 128.
  if (setting.WebMemoryLimit < kLeastWebMemoryLimit || setting.WebMemoryLimit > kMostWebMemoryLimit) {
    setting.WebMemoryLimit = defaults.WebMemoryLimit;
  }
  // A colon marks a name made on Windows with a drive letter ("C:\x\sky.jpg"):
  // it is absolute there, and is kept as it is so that a save writes it back
  // unchanged.
  const std::string& image = setting.Back_Image_Filename;
  // "sky.jpg" becomes "<installation folder>sky.jpg". "/pics/sky.jpg", "D:sky.jpg" and an empty
  // name stay as read.
  if (!image.empty() && image.front() != '/' && image.find(':') == std::string::npos) {
    setting.Back_Image_Filename = location.InstallationFolder + image;
  }
}

std::optional<std::string> WriteSettings(const TSaverSetting& setting, const SettingsLocation& location,
                                         const IniTextEdit& also) {
  try {
    std::vector<IniWrite> writes;
    for (const SettingKey& key : kSettingKeys) {
      // Read-only keys are skipped, so a save never writes them, even when the record in memory
      // differs from the file.
      if (!key.written) continue;
      std::string value = std::visit(
          [&](auto field) -> std::string {
            using Value = std::remove_cvref_t<decltype(setting.*field)>;
            if constexpr (std::is_same_v<Value, bool>) {
              // Booleans are written as "1" or "0" and integers in decimal, so a value read as
              // "0x1E" is saved as "30".
              return std::string(setting.*field ? "1" : "0");
            } else if constexpr (std::is_same_v<Value, std::int32_t>) {
              return std::to_string(setting.*field);
            } else {
              return setting.*field;
            }
          },
          key.field);
      writes.push_back(IniWrite{std::string(key.section), std::string(key.name), std::move(value)});
    }
    std::optional<std::string> first_text;
    // A save file elsewhere that does not exist yet would start empty. Starting from the settings
    // file's text keeps its content sections, transitions and every other line.
    if (location.SaveFile != location.SettingsFile && !FileExists(location.SaveFile)) {
      if (FileExists(location.SettingsFile)) {
        first_text = ReadRegularFile(location.SettingsFile);
        // An existing settings file that cannot be read stops the save, rather than producing a
        // copy without its lines.
        if (!first_text) return "cannot read " + location.SettingsFile;
      }
      // The folders on the way to a new save file are made before the rewrite, with mode 0700; a
      // failure here is returned as the save's message.
      if (std::optional<std::string> failure = MakeFolders(ProgramFolder(location.SaveFile), 0700)) return failure;
    }
    // The writes are applied to the copied text when there is one, else to the text the rewrite
    // read. The result, passed through also when set, becomes the whole new file.
    return RewriteFileAtomically(location.SaveFile, [&](std::string_view old_text) {
      std::string text = ApplyIniWrites(first_text ? *first_text : old_text, writes);
      return also ? also(text) : text;
    });
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an unexpected error";
  }
}

LoadedSettings LoadSettingsAndContent(const SettingsSources& sources, RandomGenerator& random) {
  // Milliseconds since midnight UTC give a different seed to starts made at different times.
  random.Seed(MillisecondsSinceMidnightUtc());
  LoadedSettings loaded;
  loaded.location = LocateSettings(sources);
  // value_or("") turns a failed read into an empty document and so into every default. The tests
  // show a folder, a FIFO and a link to a device all ending this way.
  IniDocument file(ReadRegularFile(loaded.location.SettingsFile).value_or(""));
  TSaverSetting& setting = loaded.setting;
  LoadContentList(file, "Pictures", ContentKind::kPictures, loaded.location, setting.Pictures);
  LoadContentList(file, "Music", ContentKind::kOther, loaded.location, setting.Music);
  LoadContentList(file, "Flash", ContentKind::kOther, loaded.location, setting.Flash);
  LoadContentList(file, "Video", ContentKind::kOther, loaded.location, setting.Video);
  LoadContentList(file, "Web", ContentKind::kWeb, loaded.location, setting.Web);
  // ReadSettings runs last and does not touch the five content lists filled above.
  ReadSettings(file, loaded.location, setting);
  return loaded;
}

}  // namespace websaver
