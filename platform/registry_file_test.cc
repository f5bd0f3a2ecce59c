/*
 * Tests RegistryFile on files written to a temporary folder. It covers key lookup regardless of
 * case or a leading '\', strings versus numbers, the number form regedit writes, files that count
 * as an empty registry, and how the file's place follows the environment.
 */
#include "platform/registry_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "settings/text_file.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using testing::TempDir;

TEST(RegistryFile, ReadsKeysAndStringValues) {
  TempDir dir;
  RegistryFile registry(dir.WriteFile("registry.ini",
                                      "[Software\\Tamsoria\\Web Show]\n@=/opt/builder\nName=text\n"
                                      "[\\Software\\Tamsoria\\VexoPro]\n@=dword:0000001e\n"
                                      "[Software\\Tamsoria\\Empty]\n"));
  // The case differs in every part and a leading '\' is added, yet the key is found.
  EXPECT_TRUE(registry.KeyExists("\\software\\TAMSORIA\\web show"));
  EXPECT_EQ(registry.ReadString("Software\\Tamsoria\\Web Show", ""), "/opt/builder");
  // Value names also match regardless of case: "name" finds Name=.
  EXPECT_EQ(registry.ReadString("Software\\Tamsoria\\Web Show", "name"), "text");
  EXPECT_EQ(registry.ReadString("Software\\Tamsoria\\Web Show", "Missing"), std::nullopt);

  // A leading '\' is ignored on either side.
  EXPECT_TRUE(registry.KeyExists("Software\\Tamsoria\\VexoPro"));
  // A number is not a string.
  EXPECT_EQ(registry.ReadString("Software\\Tamsoria\\VexoPro", ""), std::nullopt);

  EXPECT_TRUE(registry.KeyExists("Software\\Tamsoria\\Empty"));
  // A key with no values exists, but its default value reads as nullopt.
  EXPECT_EQ(registry.ReadString("Software\\Tamsoria\\Empty", ""), std::nullopt);
  EXPECT_FALSE(registry.KeyExists("Software\\Tamsoria\\Other"));
}

TEST(RegistryFile, ReadsNumberValuesOnlyInRegeditsForm) {
  TempDir dir;
  RegistryFile registry(dir.WriteFile("registry.ini",
                                      "[Control Panel\\desktop]\n"
                                      "Zero=dword:00000000\nOne=dword:00000001\nShort=dword:1e\nMax=DWORD:ffffffff\n"
                                      "Text=1\nEmpty=dword:\nTooLong=dword:100000000\nNotHex=dword:12g4\n"
                                      "Signed=dword:-1\nPrefixed=dword:0x1\n"));
  const std::string key = "control panel\\Desktop";
  EXPECT_EQ(registry.ReadDword(key, "Zero"), 0u);
  EXPECT_EQ(registry.ReadDword(key, "One"), 1u);
  // Fewer than eight digits are accepted: "1e" gives 30.
  EXPECT_EQ(registry.ReadDword(key, "Short"), 30u);
  EXPECT_EQ(registry.ReadDword(key, "Missing"), std::nullopt);
  // A missing key gives nullopt, just as a missing value does.
  EXPECT_EQ(registry.ReadDword("Other", "One"), std::nullopt);
  // The prefix is matched as regedit writes it, in lower case.
  for (const char* name : {"Max", "Text", "Empty", "TooLong", "NotHex", "Signed", "Prefixed"}) {
    // Each of these fails a different check: an upper-case prefix, no prefix, no digits, nine
    // digits, a digit that is not hex, a sign, and a "0x".
    EXPECT_EQ(registry.ReadDword(key, name), std::nullopt) << name;
  }
}

TEST(RegistryFile, MissingOrUnusableFileIsAnEmptyRegistry) {
  TempDir dir;
  EXPECT_FALSE(RegistryFile(dir.Path() + "missing.ini").KeyExists("Software"));
  // A folder is not a regular file and reads as an empty registry.
  EXPECT_FALSE(RegistryFile(dir.Path()).KeyExists("Software"));
  // A good start, then a hole of zero bytes up to one byte past the limit.
  std::string large = dir.WriteFile("large.ini", "[Software]\n@=/opt/builder\n");
  // truncate extends the file with zero bytes and keeps the start that holds the section, so only
  // the size decides the outcome; one byte over the limit drops the whole file.
  ASSERT_EQ(truncate(large.c_str(), static_cast<off_t>(kTextFileLimit + 1)), 0);
  EXPECT_FALSE(RegistryFile(large).KeyExists("Software"));
  ASSERT_EQ(truncate(large.c_str(), static_cast<off_t>(kTextFileLimit)), 0);
  // At exactly the limit the file is still read.
  EXPECT_TRUE(RegistryFile(large).KeyExists("Software"));
}

TEST(RegistryFile, LivesInTheUsersConfigFolder) {
  // The environment is saved first so that later tests see it unchanged.
  std::string saved_config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  // An absolute XDG_CONFIG_HOME wins over HOME.
  EXPECT_EQ(RegistryFile::DefaultPath(), "/cfg/tamsoria/registry.ini");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(RegistryFile::DefaultPath(), "/home/someone/.config/tamsoria/registry.ini");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(RegistryFile::DefaultPath(), "/home/someone/.config/tamsoria/registry.ini");
  setenv("HOME", saved_home.c_str(), 1);
  // An empty saved value stands for unset, so the variable is removed instead of being set to
  // empty.
  if (saved_config.empty()) {
    unsetenv("XDG_CONFIG_HOME");
  } else {
    setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
  }
}

}  // namespace
}  // namespace websaver
