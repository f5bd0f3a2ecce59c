// Small stateless helpers on file names, folders and rectangles.
//
// Paths follow POSIX: the separator is '/', a folder path ends in '/', the
// file-name part of a path is the text after its last '/', and an absolute
// path begins with '/'. Wildcards match without regard to letter case, as on
// Windows, where the settings files these names come from are made; for the
// same reason, folders are listed in name order without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace websaver {

// Name order: letters A to Z compared without regard to case, every other
// byte (digits, punctuation, each byte of a UTF-8 sequence) by its unsigned
// value; names equal in that order are ordered by their exact bytes, so
// "B" < "b" < "c" and "10" < "9". The same on every machine and in every
// locale.
bool ComesBeforeByName(std::string_view a, std::string_view b);

// Whether `name` matches `pattern`, where '*' stands for any run of
// characters and '?' for exactly one; letters A to Z match either case.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The regular files (symbolic links to them included, hidden ones included)
// directly inside `folder` whose names match `pattern`, in name order
// (ComesBeforeByName), whatever order the file system keeps. With `keep_extension` false each name is cut before its
// last '.' (".profile" becomes empty). A missing or unreadable folder gives
// an empty list. `folder` may or may not end in '/'.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern, bool keep_extension);

// 1-based position of the first occurrence of `what` in `text`, letters A to
// Z compared without regard to case; 0 when absent or either text is empty.
std::int32_t TextPos(std::string_view what, std::string_view text);

// The extension of `path`: its file-name part from the last '.' on, dot
// included; empty when that part has no '.'.
std::string_view FileExtension(std::string_view path);

// The file-name part of `path` without its extension: the name cut before
// the first occurrence of the path's extension text (from the last '.' of the
// file-name part on), so "my.scr.scr" gives "my".
std::string NameWithoutExt(std::string_view path);

// The folder of `program_path` (the program's full path), ending in '/'.
std::string ProgramFolder(std::string_view program_path);

// Whether `path` names a regular file (symbolic links followed). A folder is
// not a file; a path holding a NUL byte names nothing.
bool FileExists(const std::string& path);

// Whether `path` names a folder (symbolic links followed).
bool DirectoryExists(const std::string& path);

// Whether this process may write a file at `path`, as access() tells: the
// file exists and may be written, or it does not and its folder may take new
// files. Right for an ordinary user; root passes whatever the permissions.
bool MayWriteFile(const std::string& path);

// Makes the folder `folder` and every missing folder above it, each with
// `mode`. Returns nullopt when the folder is there in the end, else why not,
// as the system says it.
std::optional<std::string> MakeFolders(const std::string& folder, unsigned mode);

}  // namespace websaver
