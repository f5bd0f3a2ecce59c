/*
 * Picks the PAM service name, which is the fixed name unless the build has test hooks and the
 * environment holds a name that passes the plain-file-name check.
 */
#include "platform/pam_service.h"

#ifdef WEBSAVER_TEST_HOOKS
#include <cstdlib>
#endif

namespace websaver {
namespace {

constexpr char kService[] = "websaver";

#ifdef WEBSAVER_TEST_HOOKS
// PAM takes the name as a file name in /etc/pam.d.
bool IsPlainName(const char* name) {
  // An empty name is refused, and so is one starting with '.', which rules out "." and "..".
  if (!*name || *name == '.') return false;
  for (const char* c = name; *c; ++c) {
    // Only ASCII letters and digits count, so '/', spaces and every byte of a multi-byte character
    // make the name fail.
    const bool letter_or_digit = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    if (!letter_or_digit && *c != '.' && *c != '_' && *c != '-') return false;
  }
  return true;
}
#endif

}  // namespace

std::string PamServiceName() {
#ifdef WEBSAVER_TEST_HOOKS
  const char* chosen = std::getenv("WEBSAVER_PAM_SERVICE");
  // An unset or refused value falls through to the fixed name; nothing fails.
  if (chosen && IsPlainName(chosen)) return chosen;
#endif
  return kService;
}

}  // namespace websaver
