// Standing in for the system's screensaver-password dialog: a prompt of our
// own over the show, checking the current user's login password with PAM
// (service "websaver", installed with the program; the environment variable
// WEBSAVER_PAM_SERVICE names another, for tests).
//
// The password is never shown, and is wiped from our memory once checked.
// The check runs on a worker thread, so the show behind the prompt goes on.
// A check that fails for any reason but a wrong password keeps the prompt up
// with the reason, and the show does not end.
#pragma once

#include <gtk/gtk.h>

#include "show/saver_password.h"

namespace websaver {

class PamPasswordPrompt : public PasswordVerifier {
 public:
  // The prompt is kept above `parent`.
  explicit PamPasswordPrompt(GtkWindow* parent) : parent_(parent) {}

  bool VerifySaverPassword() override;

 private:
  GtkWindow* parent_;
};

}  // namespace websaver
