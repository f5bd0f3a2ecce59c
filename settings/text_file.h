// Reading and replacing whole text files that may come from anywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace websaver {

// The most bytes a text file the program reads may hold. Settings, shortcut
// and registry files are a few kilobytes; a larger file is a mistake or an
// attack (a sparse file of many gigabytes, a stream of random bytes), never
// something to load into memory.
inline constexpr std::uint64_t kTextFileLimit = 64 * 1024 * 1024;

// The bytes of a regular file (symbolic links followed). nullopt when the
// path is missing, unreadable, names anything but a regular file (a folder,
// a FIFO, a device), or holds more than kTextFileLimit bytes, so a hostile
// path can never block, stream endlessly or exhaust memory. The limit holds
// for what is read, whatever size the file claims.
std::optional<std::string> ReadRegularFile(const std::string& path);

// Rewrites the file at `path` to `rewrite(old contents)`, all or nothing. A
// missing file counts as empty; one that exists but cannot be read, or is
// not a regular file, is left alone. The new text goes to a temporary file in
// the same folder, is flushed to disk and renamed over the old file. A file
// past kTextFileLimit counts as unreadable: it is left alone, never cut. A
// symbolic link is written through, not replaced. The old file's permissions
// (and, where allowed, owner) carry over. A file without write permission for
// its owner counts as read-only and is not replaced, even for root, as a
// read-only file is not on Windows. An exception from `rewrite` passes
// through, with nothing written.
// Returns nullopt when the file was written. Otherwise returns why not, in a
// few words a person can read ("Permission denied", "No space left on
// device", "the file is larger than 64 MiB"); the old file is then untouched
// and no temporary file is left behind.
std::optional<std::string> RewriteFileAtomically(const std::string& path,
                                                 const std::function<std::string(std::string_view)>& rewrite);

}  // namespace websaver
