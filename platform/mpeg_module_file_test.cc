/*
 * Tests MpegModuleFile against test modules built into the folders under MPEG_TEST_MODULES: first
 * the loader alone, then through TMPEGPlayer, which turns each outcome into the error message it
 * throws.
 */
#include "platform/mpeg_module_file.h"

#include <gtest/gtest.h>

#include <string>

#include "music/mpeg_player.h"
#include "testing/idle_timers.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using testing::TempDir;

// Folders holding stand-in modules named mpegdll.so, built by the test tree.
const std::string kModules = MPEG_TEST_MODULES;

TEST(MpegModuleFile, BindsAllEntryPointsOrNone) {
  TempDir dir;
  // A file that exists but is no shared object fails dlopen just as a missing file does.
  const std::string not_a_module = dir.WriteFile("mpegdll.so", "not a shared object");
  struct Case {
    std::string path;
    MpegModuleLoader::Failure failure;
  };
  const Case cases[] = {
      {kModules + "/complete/mpegdll.so", MpegModuleLoader::Failure::kNone},
      {kModules + "/without-seek/mpegdll.so", MpegModuleLoader::Failure::kMissingEntryPoint},
      {dir.Path() + "missing/mpegdll.so", MpegModuleLoader::Failure::kNotLoadable},
      {not_a_module, MpegModuleLoader::Failure::kNotLoadable},
  };
  for (const Case& c : cases) {
    MpegModuleFile loader;
    MpegModuleLoader::Failure failure = MpegModuleLoader::Failure::kNone;
    std::unique_ptr<MpegModule> module = loader.Load(c.path, failure);
    EXPECT_EQ(failure, c.failure) << c.path;
    // A module comes back exactly when the failure is kNone.
    EXPECT_EQ(module != nullptr, c.failure == MpegModuleLoader::Failure::kNone) << c.path;
  }
}

TEST(MpegModuleFile, PlayerLoadsTheModuleFromItsFolder) {
  struct Case {
    std::string folder;
    std::string error;
  };
  const Case cases[] = {
      {kModules + "/complete", ""},
      {kModules + "/complete/", ""},
      {kModules + "/without-seek", "MPEG library not loaded"},
      {kModules + "/init-fails", "Input stream error"},
      {kModules + "/no-such-folder", "Can't load MPEG library"},
  };
  for (const Case& c : cases) {
    MpegModuleFile loader;
    testing::IdleTimers timers;
    TMPEGPlayer player(loader, timers);
    player.SetPathToDLL(c.folder);
    std::string error;
    try {
      player.LoadDLL();
    } catch (const TMPEGError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << c.folder;
    EXPECT_EQ(player.LibraryLoaded(), c.error.empty()) << c.folder;
    if (!player.LibraryLoaded()) continue;
    // Calls reach the module.
    player.SetStreamName("any.mp3");
    player.Open();
    // A value from the complete test module shows the call went through to it.
    EXPECT_EQ(player.StreamLength(), 4321);
  }
}

}  // namespace
}  // namespace websaver
