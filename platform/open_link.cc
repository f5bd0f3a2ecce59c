/*
 * Hands a target, once OpenableLink accepts it, to the desktop's default handler, ignoring the
 * result.
 */
#include "platform/open_link.h"

#include <gio/gio.h>

#include "core/web_links.h"

namespace websaver {

void OpenLink(const std::string& target) {
  if (std::optional<std::string> link = OpenableLink(target)) {
    g_app_info_launch_default_for_uri(link->c_str(), nullptr, nullptr);
  }
}

}  // namespace websaver
