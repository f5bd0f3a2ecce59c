/*
 * Tests SetMissingRuntimeFolder against folders made under a temporary base, with $XDG_RUNTIME_DIR
 * cleared for each test and put back afterwards.
 */
#include "platform/user_runtime_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "testing/temp_dir.h"

namespace websaver {
namespace {

class SetMissingRuntimeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* had = std::getenv("XDG_RUNTIME_DIR")) saved_ = had;
    unsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override {
    if (saved_) {
      setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }

  // The user's folder under the test's base, with `mode`.
  std::string MakeUserFolder(mode_t mode) {
    const std::string folder = temp_.MakeFolder(std::to_string(getuid()));
    chmod(folder.c_str(), mode);
    // The last character is cut off, as in Base, so that the folder matches base + "/" + uid as
    // SetMissingRuntimeFolder builds it.
    return folder.substr(0, folder.size() - 1);
  }
  std::string Base() const { return temp_.Path().substr(0, temp_.Path().size() - 1); }

  testing::TempDir temp_;
  std::optional<std::string> saved_;
};

TEST_F(SetMissingRuntimeFolderTest, TakesTheUsersOwnFolder) {
  const std::string folder = MakeUserFolder(0700);
  SetMissingRuntimeFolder(Base());
  ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
  // ASSERT_NE comes first, because comparing a null char pointer with a std::string would be
  // undefined.
  EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), folder);
}

TEST_F(SetMissingRuntimeFolderTest, LeavesASetVariableAlone) {
  MakeUserFolder(0700);
  setenv("XDG_RUNTIME_DIR", "/somewhere/else", 1);
  SetMissingRuntimeFolder(Base());
  EXPECT_STREQ(std::getenv("XDG_RUNTIME_DIR"), "/somewhere/else");
}

TEST_F(SetMissingRuntimeFolderTest, RefusesAMissingOrOpenFolder) {
  // No user folder exists yet, so the variable stays unset.
  SetMissingRuntimeFolder(Base());
  EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
  // Mode 0755 gives group and others read and execute bits, which the mode check refuses.
  MakeUserFolder(0755);
  SetMissingRuntimeFolder(Base());
  EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
}

}  // namespace
}  // namespace websaver
