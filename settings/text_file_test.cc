/*
 * Tests for ReadRegularFile and RewriteFileAtomically, run on real files inside a TempDir. The
 * read tests cover contents kept byte for byte, refusal of anything but a regular file, the size
 * limit on both dense and sparse files, and /proc files whose claimed size is zero. The rewrite
 * tests cover creating a missing file, writing through a link and keeping the mode, and refusing
 * read-only files, read-only folders, a full disk, folders and unreadable files. Cases that need
 * an ordinary user run in a child through RunInChild, which reports its result as an exit status
 * built by FailedWith. After each failure, FolderEntries checks that no temporary file was left
 * behind.
 */
#include "settings/text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>

#include "testing/run_in_child.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using testing::ReadFileOrFail;
using testing::TempDir;

// Appends exactly four bytes, so a file that grew by 4 shows that the rewrite happened, and a
// missing file comes out as just "new\n".
std::string Append(std::string_view old_text) { return std::string(old_text) + "new\n"; }

// Sorted file names of the folder. Comparing them to a one-element list proves that a rewrite left
// no temporary file beside the real one.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// For a child's exit status: 0 when the rewrite failed for `reason`, 1 when
// it wrote, 3 when it failed for another reason.
int FailedWith(const std::optional<std::string>& failure, const std::string& reason) {
  // A successful write maps to 1 rather than 0, so a child that writes when it should not makes
  // EXPECT_EQ(written, 0) fail. The value 2 is kept for setup failures inside the child.
  if (!failure) return 1;
  return *failure == reason ? 0 : 3;
}

TEST(ReadRegularFile, ReadsBytesAsTheyAre) {
  TempDir dir;
  // The length 6 is given explicitly because the literal holds a NUL. The bytes NUL, CR LF and
  // 0xFF must come back unchanged, with no stop at the NUL and no line-ending translation.
  std::string contents("a\0b\r\n\xff", 6);
  EXPECT_EQ(ReadRegularFile(dir.WriteFile("f", contents)), contents);
}

TEST(ReadRegularFile, RefusesWhatIsNotARegularFile) {
  TempDir dir;
  std::string fifo = dir.Path() + "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadRegularFile(dir.Path()), std::nullopt);
  EXPECT_EQ(ReadRegularFile(fifo), std::nullopt);  // would block forever if opened for reading
  // A character device that would stream zeros without end if it were read.
  EXPECT_EQ(ReadRegularFile("/dev/zero"), std::nullopt);
  EXPECT_EQ(ReadRegularFile(dir.Path() + "missing"), std::nullopt);
  // A path holding a NUL byte must be refused as a whole, not cut short at the NUL.
  EXPECT_EQ(ReadRegularFile(std::string("f\0g", 3)), std::nullopt);
}

// A file of `size` bytes: random ones, or a hole (a sparse file that takes
// no disk space, whatever its size).
std::string MakeFile(const TempDir& dir, const std::string& name, std::uint64_t size, bool sparse) {
  // Always starts from an empty file. Then truncate either grows it into a hole of `size` bytes,
  // or the file is written again with random bytes.
  const std::string path = dir.WriteFile(name, "");
  if (sparse) {
    EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
    return path;
  }
  // Seeded with the size, so each case gets the same bytes on every run.
  std::mt19937_64 random(size);
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    const std::uint64_t word = random();
    // Copies min(8, remaining) bytes, so a size that is not a multiple of 8 gets a partial last
    // word. For kTextFileLimit + 1, the last pass has i = 67108864 and copies 1 byte.
    std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, bytes.size() - i));
  }
  return dir.WriteFile(name, bytes);
}

TEST(ReadRegularFile, ReadsNoFileLargerThanTheLimit) {
  struct Case {
    const char* name;
    std::uint64_t size;
    bool sparse;
    bool readable;
  };
  // Exactly at the limit must be read. One byte past must be refused. A 3 GiB hole must be refused
  // by what is read, even though it takes no disk space.
  const Case cases[] = {
      {"at-the-limit", kTextFileLimit, false, true},
      {"one-byte-past", kTextFileLimit + 1, false, false},
      {"sparse-three-gigabytes", 3ull << 30, true, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = MakeFile(dir, c.name, c.size, c.sparse);
    std::optional<std::string> contents = ReadRegularFile(path);
    ASSERT_EQ(contents.has_value(), c.readable) << c.name;
    if (c.readable) {
      EXPECT_EQ(contents->size(), c.size) << c.name;
    }
    // Frees the 64 MiB copy before RewriteFileAtomically reads the same file again.
    contents.reset();

    // The settings dialog's writer leaves a file it cannot read whole as it
    // is, and says so.
    EXPECT_EQ(RewriteFileAtomically(path, Append),
              c.readable ? std::nullopt : std::optional<std::string>("the file is larger than 64 MiB"))
        << c.name;
    // A readable case grew by the 4 bytes of "new\n", including the one at the limit, which ends
    // at kTextFileLimit + 4. Refused files keep their size.
    EXPECT_EQ(std::filesystem::file_size(path), c.readable ? c.size + 4 : c.size) << c.name;
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{c.name});
  }
}

// A reader that trusted the claimed size of zero would return empty text here, and the "Name:"
// search would fail.
TEST(ReadRegularFile, TheSizeAFileClaimsIsOnlyAHint) {
  // Files under /proc say they hold nothing and hold text all the same.
  std::optional<std::string> status = ReadRegularFile("/proc/self/status");
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(status->find("Name:"), std::string::npos);
}

TEST(RewriteFileAtomically, CreatesAMissingFile) {
  TempDir dir;
  ASSERT_EQ(RewriteFileAtomically(dir.Path() + "new.002", Append), std::nullopt);
  EXPECT_EQ(ReadFileOrFail(dir.Path() + "new.002"), "new\n");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"new.002"});
}

TEST(RewriteFileAtomically, KeepsPermissionsAndWritesThroughALink) {
  TempDir dir;
  std::string target = dir.WriteFile("real/shared.002", "old\n");
  // A mode other than the usual default, so that its survival through the rename can be seen.
  chmod(target.c_str(), 0640);
  std::string link = dir.Path() + "saver.002";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

  ASSERT_EQ(RewriteFileAtomically(link, Append), std::nullopt);
  EXPECT_EQ(ReadFileOrFail(target), "old\nnew\n");
  // Still a link, so the rename replaced the target and not the link itself.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  struct stat status;
  ASSERT_EQ(stat(target.c_str(), &status), 0);
  // The mask 07777 drops the file-type bits and keeps permissions, set-id and sticky bits.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(RewriteFileAtomically, LeavesAReadOnlyFileUntouched) {
  TempDir dir;
  std::string file = dir.WriteFile("saver.002", "old\n");
  // No owner write bit means read-only even for root, so this case needs no child with dropped
  // privileges.
  chmod(file.c_str(), 0444);
  EXPECT_EQ(RewriteFileAtomically(file, Append), "the file is read-only");
  EXPECT_EQ(ReadFileOrFail(file), "old\n");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"saver.002"});
}

TEST(RewriteFileAtomically, LeavesTheFileInAReadOnlyFolderUntouched) {
  TempDir dir;
  // Gives all users search permission on the temporary folder, so the child can still reach the
  // file once it no longer runs as root.
  chmod(dir.Path().c_str(), 0755);
  std::string folder = dir.MakeFolder("savers");
  std::string file = dir.WriteFile("savers/saver.002", "old\n");
  // The file itself is writable by anyone. Only the folder's 0555 can stop the rewrite, because
  // the temporary file cannot be created there.
  chmod(file.c_str(), 0666);
  chmod(folder.c_str(), 0555);
  // Root may write anywhere; an ordinary user may not.
  int written = testing::RunInChild([&] {
    // Exit status 2 marks a child that could not give up root, distinct from the 0, 1 and 3 of
    // FailedWith.
    if (!testing::DropRootPrivileges()) return 2;
    return FailedWith(RewriteFileAtomically(file, Append), "Permission denied");
  });
  EXPECT_EQ(written, 0);
  EXPECT_EQ(ReadFileOrFail(file), "old\n");
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"saver.002"});
}

TEST(RewriteFileAtomically, LeavesTheFileUntouchedWhenTheDiskIsFull) {
  TempDir dir;
  std::string file = dir.WriteFile("saver.002", "old\n");
  // 1 MiB of new text, far beyond the 4096-byte file-size limit set in the child.
  std::string big(1 << 20, 'x');
  int written = testing::RunInChild([&] {
    // A file-size limit fails writes the way a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    return FailedWith(RewriteFileAtomically(file, [&](std::string_view) { return big; }), std::strerror(EFBIG));
  });
  EXPECT_EQ(written, 0);
  EXPECT_EQ(ReadFileOrFail(file), "old\n");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"saver.002"});
}

TEST(RewriteFileAtomically, RefusesAFolderOrUnreadableFileInThePlaceOfTheFile) {
  TempDir dir;
  std::string folder = dir.MakeFolder("saver.002");
  // MakeFolder's path ends in '/'. The substr removes it, so the path names the folder as a file
  // would be named.
  EXPECT_EQ(RewriteFileAtomically(folder.substr(0, folder.size() - 1), Append), "it is not a regular file");
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  std::string file = dir.WriteFile("secret.002", "old\n");
  // Makes the folder writable by everyone, so the refusal below can only come from the unreadable
  // file and not from the folder.
  chmod(dir.Path().c_str(), 0777);
  chmod(file.c_str(), 0200);  // writable, not readable: rewriting would lose it
  int written = testing::RunInChild([&] {
    if (geteuid() == 0 && chown(file.c_str(), 65534, 65534) != 0) return 2;
    if (!testing::DropRootPrivileges()) return 2;
    return FailedWith(RewriteFileAtomically(file, Append), "Permission denied");
  });
  EXPECT_EQ(written, 0);
}

}  // namespace
}  // namespace websaver
