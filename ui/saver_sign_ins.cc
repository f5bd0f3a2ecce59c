/*
 * Opens the sign-in window on demand and runs the forget question and the failure report as
 * non-modal message boxes, at most one held in box_ at a time. The question's response handler
 * drops the box and, on yes, closes the sign-in window and has the website data forget. The result
 * comes back through a callback that holds only a weak pointer, so it does nothing once this
 * object is gone.
 */
#include "ui/saver_sign_ins.h"

#include <utility>

#include "core/display_text.h"
#include "platform/c_boundary.h"
#include "show/navigation_address.h"

namespace websaver {
namespace {

constexpr char kForgetCaption[] = "Forget sign-ins";
constexpr gint kForget = 1;

GtkWidget* MakeBox(GtkWindow* parent, GtkMessageType type, const std::string& text) {
  GtkWidget* box =
      gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, type, GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), kForgetCaption);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  return box;
}

}  // namespace

SaverSignIns::SaverSignIns(WebsiteData& data, std::string saver_name, GtkWindow* parent)
    : data_(data), saver_name_(std::move(saver_name)), parent_(parent), self_(std::make_shared<SaverSignIns*>(this)) {}

SaverSignIns::~SaverSignIns() {
  // The box's handlers are disconnected first, so the box's destruction, which follows with box_,
  // cannot call back into a destroyed object.
  if (box_) g_signal_handlers_disconnect_by_data(box_->get(), this);
}

void SaverSignIns::SignIn(const std::string& entry, bool offline) {
  // The window is made on first use and kept, so later entries reuse it.
  if (!window_) window_ = std::make_unique<SignInWindow>(data_, saver_name_);
  window_->Open(NavigationAddress(entry), offline);
}

void SaverSignIns::AskToForget() {
  GtkWidget* question = MakeBox(
      parent_, GTK_MESSAGE_QUESTION,
      "Forget every sign-in of \"" + DisplayText(saver_name_) +
          "\"?\n\nThe cookies and everything else websites keep for this saver are deleted; its pages then show "
          "as to a visitor who has not signed in.");
  gtk_dialog_add_button(GTK_DIALOG(question), "_Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(question), "_Forget", kForget);
  // Cancel is the default, so pressing Enter deletes nothing.
  gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
  g_signal_connect(question, "response", G_CALLBACK(OnForgetAnswered), this);
  ShowBox(question);
}

void SaverSignIns::OnForgetAnswered(GtkDialog*, gint response, SaverSignIns* self) {
  AtCBoundary("forgetting sign-ins", [&] {
    self->box_.reset();
    if (response == kForget) self->Forget();
  });
}

void SaverSignIns::Forget() {
  // A page still open could sign in again at once.
  if (window_) window_->Close();
  std::weak_ptr<SaverSignIns*> alive = self_;
  data_.Forget([alive](const std::optional<std::string>& failure) {
    const std::shared_ptr<SaverSignIns*> self = alive.lock();
    // Success, or a result that arrives after this object is gone, shows nothing.
    if (!self || !failure) return;
    GtkWidget* report =
        MakeBox((*self)->parent_, GTK_MESSAGE_ERROR, "The sign-ins could not be forgotten: " + *failure);
    gtk_dialog_add_button(GTK_DIALOG(report), "_OK", GTK_RESPONSE_OK);
    g_signal_connect(report, "response",
                     G_CALLBACK(+[](GtkDialog*, gint, SaverSignIns* owner) { owner->box_.reset(); }), *self);
    (*self)->ShowBox(report);
  });
}

void SaverSignIns::ShowBox(GtkWidget* box) {
  // The old box's handlers go before it is replaced, so it cannot reset box_ while box_ holds the
  // new box.
  if (box_) g_signal_handlers_disconnect_by_data(box_->get(), this);
  box_.emplace(GTK_WINDOW(box));
  gtk_widget_show_all(box);
}

}  // namespace websaver
