/*
 * POSIX helpers for names and folders. Wildcard matching and a fixed name order serve ListFiles,
 * which reads a folder with opendir and readdir and returns its matching regular files sorted. The
 * other functions pick apart path strings or ask stat, access and mkdir about the file system. No
 * function keeps state between calls.
 */
#include "settings/file_helpers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/ignoring_case.h"

namespace websaver {
namespace {

std::string_view FileNamePart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A path holding a NUL byte would be cut short by c_str(), so stat would check a different path;
// such a path is refused first.
bool StatPath(const std::string& path, struct stat& status) {
  return path.find('\0') == std::string::npos && stat(path.c_str(), &status) == 0;
}

// d_type settles plain files at once. For links, and on file systems that leave the type unknown,
// FileExists follows the link with stat, so a link to a file counts and a link to a folder or to
// nothing does not.
bool IsRegularFileEntry(const std::string& folder, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  return FileExists(folder + entry.d_name);
}

}  // namespace

// The case-folded order is checked in both directions, and only when neither name comes first do
// the raw bytes decide. "B" and "b" fold equal, so 'B' (0x42) then sorts before 'b' (0x62).
bool ComesBeforeByName(std::string_view a, std::string_view b) {
  auto folded_less = [](char x, char y) {
    return static_cast<unsigned char>(LowerAscii(x)) < static_cast<unsigned char>(LowerAscii(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded_less)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded_less)) return false;
  // std::string_view compares as unsigned bytes.
  return a < b;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  // Greedy matching with one backtrack point, the last '*': linear in
  // practice and never exponential.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern, bool keep_extension) {
  std::vector<std::string> names;
  if (folder.empty() || folder.find('\0') != std::string::npos) return names;
  std::string prefix = folder.back() == '/' ? folder : folder + "/";
  // The unique_ptr closes the directory on every return path.
  std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(prefix.c_str()), &closedir);
  if (!directory) return names;
  while (const dirent* entry = readdir(directory.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !MatchesWildcard(pattern, name)) continue;
    if (!IsRegularFileEntry(prefix, *entry)) continue;
    names.emplace_back(name);
  }
  // Directory order is hash order on most Linux file systems: it differs
  // between machines and would scramble a list meant to play in order.
  std::sort(names.begin(), names.end(), ComesBeforeByName);
  if (!keep_extension) {
    // rfind gives npos when there is no dot, and npos is the largest size_t, so min keeps the
    // whole name. ".profile" has its dot at 0 and becomes empty. The sort above ran on the full
    // names.
    for (std::string& name : names) name.resize(std::min(name.size(), name.rfind('.')));
  }
  return names;
}

std::int32_t TextPos(std::string_view what, std::string_view text) {
  if (what.empty() || text.empty() || what.size() > text.size()) return 0;
  // Tries each start in turn and compares byte by byte with letters folded. "abc" in "xxabxabc"
  // fails at start 2 and matches at start 5, so the result is 6.
  for (std::size_t start = 0; start + what.size() <= text.size(); ++start) {
    std::size_t i = 0;
    while (i < what.size() && LowerAscii(what[i]) == LowerAscii(text[start + i])) ++i;
    if (i == what.size()) return static_cast<std::int32_t>(start + 1);
  }
  return 0;
}

std::string_view FileExtension(std::string_view path) {
  std::string_view name = FileNamePart(path);
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string NameWithoutExt(std::string_view path) {
  std::string_view name = FileNamePart(path);
  std::string_view extension = FileExtension(name);
  if (extension.empty()) return std::string(name);
  // find takes the first occurrence of the extension text, so "my.scr.scr" is cut at index 2,
  // giving "my".
  return std::string(name.substr(0, name.find(extension)));
}

std::string ProgramFolder(std::string_view program_path) {
  std::size_t slash = program_path.rfind('/');
  // When there is no '/', the path has no folder part and the result is empty.
  return slash == std::string_view::npos ? std::string() : std::string(program_path.substr(0, slash + 1));
}

bool FileExists(const std::string& path) {
  struct stat status;
  return StatPath(path, status) && S_ISREG(status.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat status;
  return StatPath(path, status) && S_ISDIR(status.st_mode);
}

bool MayWriteFile(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  // An existing file needs only write permission on itself; a new file needs write and search
  // permission on its folder.
  if (access(path.c_str(), F_OK) == 0) return access(path.c_str(), W_OK) == 0;
  return access(ProgramFolder(path).c_str(), W_OK | X_OK) == 0;
}

std::optional<std::string> MakeFolders(const std::string& folder, unsigned mode) {
  if (folder.find('\0') != std::string::npos) return "the folder name is not usable";
  if (DirectoryExists(folder)) return std::nullopt;
  // Each folder on the way, from the top down; those there already stay.
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return std::strerror(errno);
  }
  if (mkdir(folder.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return std::strerror(errno);
  // mkdir also reports EEXIST when a file holds the name, so this check catches that case and
  // reports it as not a folder.
  if (!DirectoryExists(folder)) return std::strerror(ENOTDIR);
  return std::nullopt;
}

}  // namespace websaver
