// Links the program opens for the user, in the user's default browser or
// mail program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace websaver {

// The program's own web site.
inline constexpr char kMakerWebsite[] = "https://websaver.example/";
inline constexpr char kMakerDomain[] = "websaver.example";

// What may be opened for `target`: http: and https: links as they are, and
// mailto: links cut to their bare address; nullopt for anything else.
// Targets come from settings files, which may have been downloaded, so
// nothing that would run a program or open a local file is passed on. A
// mailto: link loses everything from its first '?' or '#' (header fields
// such as attach=, body= or subject=, and fragments): a mail program would
// otherwise attach local files or fill in a message the user never wrote.
// A mailto: link without an address is refused.
std::optional<std::string> OpenableLink(std::string_view target);

}  // namespace websaver
