#include "core/web_links.h"

#include "settings/ini_syntax.h"

namespace websaver {

bool IsOpenableLink(std::string_view target) {
  for (std::string_view scheme : {"http://", "https://", "mailto:"}) {
    if (target.size() > scheme.size() && EqualsIgnoringCase(target.substr(0, scheme.size()), scheme)) return true;
  }
  return false;
}

}  // namespace websaver
