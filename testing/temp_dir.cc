/*
 * Makes a uniquely named folder under the system temporary directory and removes it with its whole
 * tree when the TempDir goes away. The constructor creates the folder with mkdtemp; WriteFile and
 * MakeFolder create any missing parents inside it. The destructor restores the owner's permissions
 * on every folder before removing, and ignores every error on the way. ReadFileOrFail reads a file
 * whole and reports a failed open as a non-fatal test failure.
 */
#include "testing/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace websaver::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "websaver-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in pattern's own buffer, so pattern holds the real name
  // afterwards; on failure the constructor throws, so no TempDir exists without its folder.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern + "/";
}

TempDir::~TempDir() {
  // Every call passes this error_code, so the destructor never throws even when something cannot
  // be removed.
  std::error_code ignored;
  // Folders a test made read-only must become writable again to go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // A folder's permissions are added while it is visited, before increment descends into it, so
    // a folder that lacked read or execute can still be entered; symlinks are skipped so that
    // targets outside the tree keep theirs.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
    }
  }
  // The iterator yields only what lies inside path_, never path_ itself, so the top folder is
  // handled here.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::WriteFile(std::string_view relative, std::string_view contents) const {
  std::filesystem::path full = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << contents;
  return full.string();
}

std::string TempDir::MakeFolder(std::string_view relative) const {
  std::filesystem::path full = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(full);
  std::string result = full.string();
  // MakeFolder("a/b") gives Path() + "a/b/", and "a/b/" is left as it is.
  if (result.back() != '/') result.push_back('/');
  return result;
}

std::string ReadFileOrFail(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // EXPECT, not ASSERT, so the test goes on and an unreadable file reads as an empty string.
  EXPECT_TRUE(file) << "cannot read " << path;
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

}  // namespace websaver::testing
