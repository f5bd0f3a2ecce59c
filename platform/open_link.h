// Opening a link for the user, standing in for the shell's "open": the
// desktop's default handler for the address (g_app_info_launch_default_for_uri).
#pragma once

#include <string>

namespace websaver {

// Opens what OpenableLink makes of `target` (a mailto: link only as its bare
// address); anything else, and any failure, is ignored.
void OpenLink(const std::string& target);

}  // namespace websaver
