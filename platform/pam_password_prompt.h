// Standing in for the system's screensaver-password dialog: a prompt of our
// own over the show, checking the current user's login password with PAM
// (the service of platform/pam_service.h).
//
// The password is never shown. It is typed into locked memory
// (platform/secret_entry_buffer.h), and every copy of ours is wiped once
// checked. The check runs on a worker thread (platform/pam_check.h), so the
// show behind the prompt goes on. A right password ends the prompt with "yes", a plain
// wrong one with "no". Anything else keeps the prompt up with what happened,
// and the person may try again or cancel: what PAM's modules said, a
// password that is right for an account that may not be used now (expired,
// locked), or a check that failed for any other reason.
//
// Thread: main thread only. The worker is never waited for: a prompt that
// is cancelled or dismissed while a check runs ends at once, and that
// check's result, whenever it comes, is dropped.
#pragma once

#include <gtk/gtk.h>

#include "show/saver_password.h"

namespace websaver {

class PamPasswordPrompt : public PasswordVerifier {
 public:
  // The prompt is kept above `parent`, which must outlive this object.
  explicit PamPasswordPrompt(GtkWindow* parent) : parent_(parent) {}
  ~PamPasswordPrompt() override = default;
  PamPasswordPrompt(const PamPasswordPrompt&) = delete;
  PamPasswordPrompt& operator=(const PamPasswordPrompt&) = delete;

  // Runs a nested main loop until the prompt is answered, cancelled,
  // dismissed or destroyed. The object must not be destroyed while this
  // runs: Dismiss() it, and destroy it once this has returned. While one
  // prompt is up, a second call returns false at once.
  bool VerifySaverPassword() override;
  // Hides the prompt at once; the dialog is destroyed when control is back
  // in VerifySaverPassword.
  void Dismiss() override;

 private:
  class Session;

  GtkWindow* parent_;
  Session* session_ = nullptr;  // the prompt that is up, on VerifySaverPassword's stack
};

}  // namespace websaver
