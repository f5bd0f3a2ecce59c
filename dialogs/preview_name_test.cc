#include "dialogs/preview_name.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace websaver {
namespace {

using testing::TempDir;

TEST(PreviewName, ProgramNameOrTheSettingsFileItAliases) {
  TempDir dir;
  dir.WriteFile("WebPages Demo.002", "[Set]\n");
  dir.WriteFile("Other.002", "[Set]\n");
  dir.WriteFile("WEBPAG~1.txt", "");
  dir.WriteFile("Web~Pages.002", "[Set]\n");
  struct Case {
    const char* program;
    const char* name;
  };
  const Case cases[] = {
      {"Web Pages.scr", "Web Pages"},
      {"Web Pages", "Web Pages"},
      {"my.scr.scr", "my"},
      // A short alias: the settings file whose name begins like it, letter
      // case aside. (This system keeps no short names of its own, so a
      // name with a space no longer begins like its alias.)
      {"WEBPAG~1.SCR", "WebPages Demo"},
      {"webpag~1", "WebPages Demo"},
      // A settings file of its own, '~' and all, comes first.
      {"Web~Pages.scr", "Web~Pages"},
      // Nothing matches: the short name stays, '~' and all.
      {"NOSUCH~1.SCR", "NOSUCH~1"},
  };
  for (const Case& c : cases) EXPECT_EQ(PreviewName(dir.Path() + c.program), c.name) << c.program;
}

}  // namespace
}  // namespace websaver
