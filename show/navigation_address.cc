#include "show/navigation_address.h"

#include <string>

#include "core/percent_encoding.h"
#include "settings/file_helpers.h"

namespace websaver {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A URI scheme and its ':' at the start; "host:8080" is a host and a port.
bool HasScheme(std::string_view entry) {
  if (entry.empty() || !IsAsciiLetter(entry.front())) return false;
  for (std::size_t i = 1; i < entry.size(); ++i) {
    const char c = entry[i];
    if (c == ':') return i + 1 == entry.size() || !IsAsciiDigit(entry[i + 1]);
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// A path as a file:// URI: every byte but unreserved characters and '/'
// percent-encoded.
std::string FileUri(std::string_view path) { return "file://" + PercentEncode(path, "/"); }

}  // namespace

std::string NavigationAddress(std::string_view entry) {
  if (HasScheme(entry)) return std::string(entry);
  if (entry.starts_with('/') && FileExists(std::string(entry))) return FileUri(entry);
  return "http://" + std::string(entry);
}

}  // namespace websaver
