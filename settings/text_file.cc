#include "settings/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace websaver {
namespace {

bool HasNul(const std::string& path) { return path.find('\0') != std::string::npos; }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports whether close succeeded (it can report a failed
  // delayed write).
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& contents) {
  std::size_t written = 0;
  while (written < contents.size()) {
    ssize_t n = write(fd, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      // Nothing written and no error: the device takes no more.
      errno = ENOSPC;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// Why the last system call failed, as the system says it.
std::string SystemError() { return std::strerror(errno); }

std::string TooLarge() { return "the file is larger than " + std::to_string(kTextFileLimit >> 20) + " MiB"; }

// The file a write to `path` must replace: the target of a symbolic link,
// else the path itself.
std::string ReplacementTarget(const std::string& path) {
  struct stat link_status;
  if (lstat(path.c_str(), &link_status) != 0 || !S_ISLNK(link_status.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : path;
}

}  // namespace

std::optional<std::string> ReadRegularFile(const std::string& path) {
  if (HasNul(path)) return std::nullopt;
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  struct stat status;
  if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(status.st_size) > kTextFileLimit) return std::nullopt;

  std::string contents;
  contents.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[64 * 1024];
  // The size is only a hint: the file may grow while it is read, and some
  // files (under /proc) claim none. One byte past the limit tells.
  while (contents.size() <= kTextFileLimit) {
    const std::size_t wanted = std::min(sizeof buffer, static_cast<std::size_t>(kTextFileLimit + 1 - contents.size()));
    ssize_t n = read(file.get(), buffer, wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return contents;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

std::optional<std::string> RewriteFileAtomically(const std::string& path,
                                                 const std::function<std::string(std::string_view)>& rewrite) {
  if (path.empty() || HasNul(path)) return "the file name is not usable";
  const std::string target = ReplacementTarget(path);

  struct stat old_status;
  bool has_old = stat(target.c_str(), &old_status) == 0;
  if (!has_old && errno != ENOENT) return SystemError();
  std::string old_contents;
  if (has_old) {
    if (!S_ISREG(old_status.st_mode)) return "it is not a regular file";
    if (!(old_status.st_mode & S_IWUSR)) return "the file is read-only";
    if (access(target.c_str(), W_OK) != 0) return SystemError();
    if (static_cast<std::uint64_t>(old_status.st_size) > kTextFileLimit) return TooLarge();
    if (access(target.c_str(), R_OK) != 0) return SystemError();
    std::optional<std::string> contents = ReadRegularFile(target);
    if (!contents) return "the file cannot be read whole";
    old_contents = std::move(*contents);
  }
  const std::string contents = rewrite(old_contents);

  std::size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : target.substr(0, std::max<std::size_t>(slash, 1));
  std::string name = target.substr(slash + 1);  // the whole path when there is no '/'
  std::string temporary = folder + "/." + name + ".XXXXXX";
  FileDescriptor file(mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) return SystemError();

  // The first failure's reason, taken before anything else can change errno.
  std::optional<std::string> failure;
  if (has_old) {
    if (fchmod(file.get(), old_status.st_mode & 07777) != 0) failure = SystemError();
    // Keeping the owner needs privileges; without them the file stays ours.
    if (!failure && fchown(file.get(), old_status.st_uid, old_status.st_gid) != 0) {
      (void)fchown(file.get(), static_cast<uid_t>(-1), old_status.st_gid);
    }
  } else {
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(file.get(), 0666 & ~mask) != 0) failure = SystemError();
  }
  if (!failure && !WriteAll(file.get(), contents)) failure = SystemError();
  if (!failure && fsync(file.get()) != 0) failure = SystemError();
  if (!file.Close() && !failure) failure = SystemError();
  if (!failure && rename(temporary.c_str(), target.c_str()) != 0) failure = SystemError();
  if (failure) {
    unlink(temporary.c_str());
    return failure;
  }
  // Make the rename itself durable; a failure here leaves a complete file.
  FileDescriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) fsync(directory.get());
  return std::nullopt;
}

}  // namespace websaver
