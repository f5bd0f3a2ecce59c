// A temporary folder for one test, removed with everything in it when the
// test ends, and small helpers to fill it.
#pragma once

#include <string>
#include <string_view>

namespace websaver::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's path, ending in '/'.
  const std::string& Path() const { return path_; }

  // Writes `contents` to Path() + relative, making folders on the way;
  // returns the full path.
  std::string WriteFile(std::string_view relative, std::string_view contents) const;
  // Makes Path() + relative as a folder (and its parents); returns the full
  // path, ending in '/'.
  std::string MakeFolder(std::string_view relative) const;

 private:
  std::string path_;
};

// The whole contents of a file; fails the test when it cannot be read.
std::string ReadFileOrFail(const std::string& path);

}  // namespace websaver::testing
