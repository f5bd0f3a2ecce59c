// The saver's sign-ins as the settings dialog handles them: the sign-in
// window, opened on a Web list entry, and forgetting every sign-in, after
// the user has confirmed it. Neither waits or runs a loop of its own: the
// dialog stays in use while the sign-in window or the question is up, and
// closing the dialog (destroying this object) closes them.
//
// A failure to forget is reported in a message box; success is quiet.
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/toplevel_window.h"
#include "platform/website_data.h"
#include "ui/sign_in_window.h"

namespace websaver {

class SaverSignIns {
 public:
  // For the saver named `saver_name`, whose data `data` must outlive this
  // object; questions and reports go above `parent`.
  SaverSignIns(WebsiteData& data, std::string saver_name, GtkWindow* parent);
  ~SaverSignIns();
  SaverSignIns(const SaverSignIns&) = delete;
  SaverSignIns& operator=(const SaverSignIns&) = delete;

  // Opens the sign-in window on the Web list entry `entry`, loaded as the
  // show would load it; `offline` as the saver's WebOffline.
  void SignIn(const std::string& entry, bool offline);
  // Asks whether to forget every sign-in of the saver; on yes, closes the
  // sign-in window and forgets them.
  void AskToForget();

 private:
  static void OnForgetAnswered(GtkDialog* question, gint response, SaverSignIns* self);
  void Forget();
  // Shows `box`, which closes itself when answered, in place of any other.
  void ShowBox(GtkWidget* box);

  WebsiteData& data_;
  const std::string saver_name_;
  GtkWindow* parent_;
  std::unique_ptr<SignInWindow> window_;
  // The question or report up, if any.
  std::optional<ToplevelWindow> box_;
  // Tells a forgetting that ends after this object that it is gone.
  std::shared_ptr<SaverSignIns*> self_;
};

}  // namespace websaver
