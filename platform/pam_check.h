// One check of a user's password with PAM, the way the system's
// screensaver-password dialog checked it on Windows: authenticate, then ask
// whether the account may be used now.
//
// Thread: RunPamCheck runs on a worker thread of its own, since a PAM module
// may take as long as it likes (a network login, a fingerprint reader). It
// touches nothing but the PamCheck it is given; the caller shares that with
// the worker (shared ownership) and reads the results only once the worker has
// handed it back.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locked_buffer.h"

namespace websaver {

// Text that must not outlive its use, such as a password: kept in a
// LockedBuffer. Throws std::bad_alloc when no memory can be mapped.
class SecretText {
 public:
  explicit SecretText(std::string_view text);

  // NUL-terminated.
  const char* c_str() const { return buffer_.data(); }

 private:
  LockedBuffer buffer_;
};

enum class PamVerdict {
  kRight,    // authenticated, and the account may be used now
  kWrong,    // the password is wrong
  kRefused,  // the password is right, but the account may not be used now
             // (expired, locked, outside its hours)
  kError,    // the password could not be checked
};

struct PamCheck {
  std::string service;
  std::string user;
  // Wiped and released by RunPamCheck as soon as PAM is done with it.
  std::unique_ptr<SecretText> password;

  // Set by RunPamCheck.
  PamVerdict verdict = PamVerdict::kError;
  // For kRefused and kError: PAM's description of what failed.
  std::string reason;
  // What PAM's modules said on the way (PAM_TEXT_INFO and PAM_ERROR_MSG), in
  // order, in the bytes PAM gave.
  std::vector<std::string> messages;
};

// Runs the check, answering every hidden prompt of PAM's with the password.
// A prompt that wants a visible answer cannot be put to the user, so it
// fails the check (kError). Every answer PAM is given is wiped once it is
// no longer ours. Never throws.
void RunPamCheck(PamCheck& check);

}  // namespace websaver
