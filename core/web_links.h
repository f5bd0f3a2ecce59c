// Links the program opens for the user, in the user's default browser or
// mail program.
#pragma once

#include <string_view>

namespace websaver {

// The program's own web site.
inline constexpr char kMakerWebsite[] = "https://websaver.example/";
inline constexpr char kMakerDomain[] = "websaver.example";

// Whether `target` may be opened: only http:, https: and mailto: links.
// Targets come from settings files, which may have been downloaded, so
// nothing that would run a program or open a local file is passed on.
bool IsOpenableLink(std::string_view target);

}  // namespace websaver
