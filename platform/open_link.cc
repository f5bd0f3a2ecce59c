#include "platform/open_link.h"

#include <gio/gio.h>

#include "core/web_links.h"

namespace websaver {

void OpenLink(const std::string& target) {
  if (!IsOpenableLink(target)) return;
  g_app_info_launch_default_for_uri(target.c_str(), nullptr, nullptr);
}

}  // namespace websaver
