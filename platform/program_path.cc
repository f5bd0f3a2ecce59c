/*
 * Works out the full path the program was started under. A name holding a '/' is made absolute, a
 * bare name is searched through the ':'-separated path list, and /proc/self/exe is the last
 * resort. ResolveProgramPath takes the current folder and the executable check as arguments, and
 * ProgramPath supplies the real ones.
 */
#include "platform/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace websaver {
namespace {

std::string Absolute(std::string_view path, const std::string& current_folder) {
  while (path.substr(0, 2) == "./") path.remove_prefix(2);
  if (!path.empty() && path.front() == '/') return std::string(path);
  std::string folder = current_folder;
  // A slash is added only when the folder lacks one, so "/work" and "/work/" both give "/work/a".
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder + std::string(path);
}

bool IsExecutableFile(const std::string& path) {
  struct stat status;
  // Directories and other files that are not regular are refused, even where access() would pass
  // them for X_OK.
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string CurrentFolder() {
  std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), &std::free);
  // If getcwd fails, "/" is used as the current folder.
  return folder ? std::string(folder.get()) : std::string("/");
}

}  // namespace

std::string ResolveProgramPath(std::string_view argv0, std::string_view path_variable,
                               const std::string& current_folder,
                               const std::function<bool(const std::string&)>& is_executable) {
  // An empty name, or one with an embedded NUL, resolves to nothing.
  if (argv0.empty() || argv0.find('\0') != std::string_view::npos) return "";
  if (argv0.find('/') != std::string_view::npos) return Absolute(argv0, current_folder);
  while (true) {
    std::size_t colon = path_variable.find(':');
    std::string_view folder = path_variable.substr(0, colon);
    // An empty entry, as between "::" or after a trailing ':', leaves the bare name, which
    // Absolute then puts under the current folder.
    std::string candidate = folder.empty() ? std::string(argv0) : std::string(folder) + "/" + std::string(argv0);
    if (is_executable(Absolute(candidate, current_folder))) return Absolute(candidate, current_folder);
    // After the last entry colon is npos, so substr took the whole rest and the search ends here.
    if (colon == std::string_view::npos) return "";
    path_variable.remove_prefix(colon + 1);
  }
}

std::string ProgramPath(std::string_view argv0) {
  const char* path_variable = std::getenv("PATH");
  std::string path = ResolveProgramPath(argv0, path_variable ? path_variable : "", CurrentFolder(), IsExecutableFile);
  if (!path.empty()) return path;
  char buffer[4096];
  ssize_t size = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink does not terminate the buffer, so the returned length is used; a failure gives an
  // empty path.
  return size > 0 ? std::string(buffer, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace websaver
