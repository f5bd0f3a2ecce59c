// Opening a link for the user, standing in for the shell's "open": the
// desktop's default handler for the address (g_app_info_launch_default_for_uri).
#pragma once

#include <string>

namespace websaver {

// Opens `target` when IsOpenableLink allows it; anything else, and any
// failure, is ignored.
void OpenLink(const std::string& target);

}  // namespace websaver
