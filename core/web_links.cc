#include "core/web_links.h"

#include "core/ignoring_case.h"

namespace websaver {
namespace {

bool HasScheme(std::string_view target, std::string_view scheme) {
  return target.size() >= scheme.size() && EqualsIgnoringCase(target.substr(0, scheme.size()), scheme);
}

}  // namespace

std::optional<std::string> OpenableLink(std::string_view target) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (target.size() > scheme.size() && HasScheme(target, scheme)) return std::string(target);
  }
  constexpr std::string_view kMailto = "mailto:";
  if (!HasScheme(target, kMailto)) return std::nullopt;
  // Dropped rather than refused: the person clicking asked to write to the
  // address, and still can; only what the file added to it is gone.
  std::string_view address = target.substr(kMailto.size());
  address = address.substr(0, address.find_first_of("?#"));
  if (address.empty()) return std::nullopt;
  return std::string(target.substr(0, kMailto.size())) + std::string(address);
}

}  // namespace websaver
