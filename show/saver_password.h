// Whether the show may end: where the user has a screensaver password, only
// after the user gave it.
#pragma once

#include "core/registry.h"
#include "show/show_window.h"

namespace websaver {

// Asks the user for the password and checks it.
class PasswordVerifier {
 public:
  virtual ~PasswordVerifier() = default;
  // True only when the user gave the right password. Wrong, cancelled, or
  // not checkable for any reason: false.
  virtual bool VerifySaverPassword() = 0;
  // Takes down a prompt that is up, as if it were cancelled: the
  // VerifySaverPassword in progress returns false as soon as control comes
  // back to it. Does nothing when no prompt is up. Main thread.
  virtual void Dismiss() {}
};

// True when the show may end. Only "no password set" lets it end unasked:
// the "Control Panel\desktop" value "ScreenSaveUsePassword" missing, not a
// number, or 0. The cursor is shown while the prompt is up when
// `change_cursor`.
bool CheckSaverPassword(const Registry& registry, PasswordVerifier& verifier, ShowWindow& window, bool change_cursor);

}  // namespace websaver
