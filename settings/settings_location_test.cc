// Where the settings are read from and saved to: the user's own copy, the
// file beside the program, system-wide defaults; and a save that starts the
// user's own copy from the text that was read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/ini_document.h"
#include "settings/settings_file.h"
#include "settings/text_file.h"
#include "testing/fake_registry.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using testing::FakeRegistry;
using testing::ReadFileOrFail;
using testing::TempDir;

// A saver "Web Show" in <temp>/savers/, the user's config folder
// <temp>/user/ and two system-wide ones, <temp>/site/ and <temp>/xdg/.
class SettingsPlaces : public ::testing::Test {
 protected:
  SettingsPlaces()
      : places_{{"user", dir_.Path() + "user/websaver/Web Show.002"},
                {"beside", dir_.Path() + "savers/Web Show.002"},
                {"site", dir_.Path() + "site/websaver/Web Show.002"},
                {"xdg", dir_.Path() + "xdg/websaver/Web Show.002"}} {
    dir_.MakeFolder("savers");
  }

  // The sources for the program `program` in the savers' folder, where this
  // user may write the file beside the program exactly when
  // `beside_writable`.
  SettingsSources Sources(bool beside_writable, const std::string& program = "Web Show") {
    SettingsSources sources{dir_.Path() + "savers/" + program, registry_};
    sources.user_config_folder = dir_.Path() + "user/";
    sources.system_config_folders = {dir_.Path() + "site/", dir_.Path() + "xdg/"};
    sources.may_write = [this, beside_writable](const std::string& path) {
      asked_.push_back(path);
      return beside_writable;
    };
    return sources;
  }

  // The name of the place `path` is, or the path itself.
  std::string PlaceOf(const std::string& path) const {
    for (const auto& [name, place] : places_) {
      if (place == path) return name;
    }
    return path;
  }

  TempDir dir_;
  FakeRegistry registry_;
  std::map<std::string, std::string> places_;
  std::vector<std::string> asked_;
};

TEST_F(SettingsPlaces, ReadsTheFirstThatExistsAndSavesWhereTheNextReadFindsIt) {
  struct Case {
    std::vector<std::string> existing;
    bool beside_writable;
    const char* read;
    const char* saved;
  };
  const Case cases[] = {
      // The user's own copy comes first and takes every save.
      {{"user", "beside", "site", "xdg"}, true, "user", "user"},
      {{"user"}, false, "user", "user"},
      // The file beside the program, saved there while the user may.
      {{"beside", "site", "xdg"}, true, "beside", "beside"},
      {{"beside", "site"}, false, "beside", "user"},
      // System-wide defaults, in the order of the system folders.
      {{"site", "xdg"}, false, "site", "user"},
      {{"xdg"}, false, "xdg", "user"},
      {{"xdg"}, true, "xdg", "beside"},
      // None: the file beside the program, where a save creates it when it can.
      {{}, true, "beside", "beside"},
      {{}, false, "beside", "user"},
  };
  for (const Case& c : cases) {
    std::string description;
    for (const std::string& place : c.existing) {
      dir_.WriteFile(places_[place].substr(dir_.Path().size()), "[Set]\n");
      description += place + " ";
    }
    description += c.beside_writable ? "(beside writable)" : "(beside read-only)";
    asked_.clear();
    const SettingsLocation location = LocateSettings(Sources(c.beside_writable));
    EXPECT_EQ(PlaceOf(location.SettingsFile), c.read) << description;
    EXPECT_EQ(PlaceOf(location.SaveFile), c.saved) << description;
    for (const std::string& path : asked_) EXPECT_EQ(PlaceOf(path), "beside") << description;
    for (const auto& [name, place] : places_) std::remove(place.c_str());
  }
}

TEST_F(SettingsPlaces, WithoutAUserFolderEverySaveGoesBesideTheProgram) {
  dir_.WriteFile("site/websaver/Web Show.002", "[Set]\n");
  SettingsSources sources = Sources(false);
  sources.user_config_folder.clear();
  const SettingsLocation location = LocateSettings(sources);
  EXPECT_EQ(PlaceOf(location.SettingsFile), "site");
  EXPECT_EQ(PlaceOf(location.SaveFile), "beside");
}

TEST_F(SettingsPlaces, WithoutSystemFoldersThereAreNoDefaults) {
  dir_.WriteFile("site/websaver/Web Show.002", "[Set]\n");
  SettingsSources sources = Sources(true);
  sources.system_config_folders.clear();
  EXPECT_EQ(PlaceOf(LocateSettings(sources).SettingsFile), "beside");
}

TEST_F(SettingsPlaces, EveryNameStaysInsideTheConfigFolders) {
  // Program names whose saver names are unusual: empty, dots, a short alias.
  dir_.WriteFile("savers/WebShow2.002", "");
  const struct {
    const char* program;
    const char* saver_name;
  } cases[] = {{".scr", ""}, {"..scr", "."}, {"...scr", ".."}, {"WEBSHO~1.SCR", "WebShow2"}};
  for (const auto& c : cases) {
    const SettingsLocation location = LocateSettings(Sources(false, c.program));
    EXPECT_EQ(location.SaverName, c.saver_name) << c.program;
    EXPECT_EQ(location.SaveFile, dir_.Path() + "user/websaver/" + c.saver_name + ".002") << c.program;
  }
}

// Settings read from `read`, saved to a new file at `save`.
SettingsLocation ReadAndSaved(const std::string& read, const std::string& save) {
  SettingsLocation location;
  location.SettingsFile = read;
  location.SaveFile = save;
  return location;
}

mode_t ModeOf(const std::string& path) {
  struct stat status;
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TEST_F(SettingsPlaces, ANewSaveFileKeepsTheWholeTextReadByteForByte) {
  const std::string system_text =
      "; deployed by configuration management\r\n"
      "[Transitions]\r\n30=0\r\n"
      "[Set]\r\nAuthor=Site \xE9\r\nWebInterval=0x1E\r\nUnknownKey=kept\r\n"
      "\r\n[Web]\r\nhttps://intranet.example/?a**1=1\r\n/srv/pages\r\n[Music]\r\nsong.mp3=0\r\n"
      "[Custom]\r\nx = y \r\n";
  const std::string system_file = dir_.WriteFile("site/websaver/Web Show.002", system_text);
  const std::string user_file = dir_.Path() + "user/websaver/Web Show.002";
  TSaverSetting setting;
  ReadSettings(IniDocument(system_text), SettingsLocation{}, setting);
  setting.WebInterval = 25;

  ASSERT_EQ(WriteSettings(setting, ReadAndSaved(system_file, user_file)), std::nullopt);

  // The same as saving over a copy of the text read, in place.
  const std::string copy = dir_.WriteFile("copy.002", system_text);
  ASSERT_EQ(WriteSettings(setting, ReadAndSaved(copy, copy)), std::nullopt);
  const std::string text = ReadFileOrFail(user_file);
  EXPECT_EQ(text, ReadFileOrFail(copy));
  EXPECT_TRUE(text.starts_with("; deployed by configuration management\r\n[Transitions]\r\n30=0\r\n"
                               "[Set]\r\nAuthor=Site \xE9\r\nWebInterval=25\r\nUnknownKey=kept\r\n"))
      << text;
  EXPECT_NE(text.find("\r\n\r\n[Web]\r\nhttps://intranet.example/?a**1=1\r\n/srv/pages\r\n[Music]\r\nsong.mp3=0\r\n"
                      "[Custom]\r\nx = y \r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(ReadFileOrFail(system_file), system_text);
  // The folders made on the way are the user's alone.
  EXPECT_EQ(ModeOf(dir_.Path() + "user"), 0700u);
  EXPECT_EQ(ModeOf(dir_.Path() + "user/websaver"), 0700u);
}

TEST_F(SettingsPlaces, TheFurtherChangeAppliesToTheNewFileToo) {
  const std::string system_file = dir_.WriteFile("site/websaver/Web Show.002", "[Web]\r\nold.example\r\n");
  const std::string user_file = dir_.Path() + "user/websaver/Web Show.002";
  std::string seen;
  ASSERT_EQ(WriteSettings(TSaverSetting{}, ReadAndSaved(system_file, user_file),
                          [&](std::string_view text) {
                            seen = text;
                            return std::string(text) + "[Music]\r\nnew.mp3\r\n";
                          }),
            std::nullopt);
  EXPECT_TRUE(seen.starts_with("[Web]\r\nold.example\r\n")) << seen;
  EXPECT_NE(seen.find("\r\nWebInterval=10\r\n"), std::string::npos) << seen;
  EXPECT_EQ(ReadFileOrFail(user_file), seen + "[Music]\r\nnew.mp3\r\n");
}

TEST_F(SettingsPlaces, AFailedSaveSaysWhyAndChangesNothing) {
  const std::string old_text = "[Set]\r\nWebInterval=5\r\n";
  const std::string beside = dir_.WriteFile("savers/Web Show.002", old_text);
  struct Case {
    const char* description;
    std::function<std::string()> make;  // makes the trouble, returns the save file
    const char* reason;
  };
  const Case cases[] = {
      {"the user's config folder is a file",
       [&] {
         dir_.WriteFile("user", "");
         return dir_.Path() + "user/websaver/Web Show.002";
       },
       "Not a directory"},
      {"the save file is read-only",
       [&] {
         const std::string file = dir_.WriteFile("user/websaver/Web Show.002", old_text);
         chmod(file.c_str(), 0444);
         return file;
       },
       "the file is read-only"},
      {"the further change fails",
       [&] { return dir_.Path() + "user/websaver/Web Show.002"; },
       "no room for the pages"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_.Path() + "user");
    const std::string save_file = c.make();
    const bool save_file_existed = std::filesystem::exists(save_file);
    const std::optional<std::string> failure =
        WriteSettings(TSaverSetting{}, ReadAndSaved(beside, save_file),
                      [](std::string_view) -> std::string { throw std::runtime_error("no room for the pages"); });
    EXPECT_EQ(failure, c.reason) << c.description;
    EXPECT_EQ(ReadFileOrFail(beside), old_text) << c.description;
    if (save_file_existed) {
      EXPECT_EQ(ReadFileOrFail(save_file), old_text) << c.description;
    } else {
      EXPECT_FALSE(std::filesystem::exists(save_file)) << c.description;
    }
  }
}

TEST_F(SettingsPlaces, ATextThatCannotBeReadWholeIsNotCopiedInPart) {
  const std::string system_file = dir_.WriteFile("site/websaver/Web Show.002", "[Set]\r\n");
  ASSERT_EQ(truncate(system_file.c_str(), static_cast<off_t>(kTextFileLimit + 1)), 0);
  const std::string user_file = dir_.Path() + "user/websaver/Web Show.002";
  EXPECT_EQ(WriteSettings(TSaverSetting{}, ReadAndSaved(system_file, user_file)), "cannot read " + system_file);
  EXPECT_FALSE(std::filesystem::exists(user_file));
}

}  // namespace
}  // namespace websaver
