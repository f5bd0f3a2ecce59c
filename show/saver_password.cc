/*
 * Decides whether the show may end: a missing or zero ScreenSaveUsePassword value ends it unasked,
 * and otherwise the verifier's answer decides.
 */
#include "show/saver_password.h"

#include <cstdint>
#include <optional>

namespace websaver {

bool CheckSaverPassword(const Registry& registry, PasswordVerifier& verifier, ShowWindow& window, bool change_cursor) {
  std::optional<std::uint32_t> use_password = registry.ReadDword("Control Panel\\desktop", "ScreenSaveUsePassword");
  if (!use_password || *use_password == 0) return true;
  if (change_cursor) window.ShowCursor(true);
  const bool right = verifier.VerifySaverPassword();
  // Undoes the earlier ShowCursor(true), which keeps the cursor's display counter balanced.
  if (change_cursor) window.ShowCursor(false);
  return right;
}

}  // namespace websaver
