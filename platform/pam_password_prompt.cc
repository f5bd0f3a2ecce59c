#include "platform/pam_password_prompt.h"

#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/pam_check.h"
#include "platform/pam_service.h"
#include "platform/secret_entry_buffer.h"
#include "platform/toplevel_window.h"
#include "platform/dialog_over_show.h"

namespace websaver {
namespace {

struct LoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

struct GFree {
  void operator()(gchar* text) const { g_free(text); }
};

// The password is typed into locked memory where it can be had.
GtkWidget* NewEntry() {
  GtkEntryBuffer* buffer = NewSecretEntryBuffer();
  if (!buffer) return gtk_entry_new();
  GtkWidget* entry = gtk_entry_new_with_buffer(buffer);
  g_object_unref(buffer);
  return entry;
}

std::string CurrentUserName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return "";
  return found->pw_name;
}

// What the prompt says after a check that did not end it: first what PAM's
// modules said, then what came of it.
std::string Explanation(const PamCheck& check) {
  std::string text;
  for (const std::string& message : check.messages) text += message + '\n';
  switch (check.verdict) {
    case PamVerdict::kWrong:
      text += "The password is wrong.";
      break;
    case PamVerdict::kRefused:
      text += "The password is right, but this account may not be used now (" + check.reason +
              "), so the screensaver goes on.";
      break;
    default:
      text += "The password could not be checked (" + check.reason + "), so the screensaver goes on.";
      break;
  }
  return text;
}

}  // namespace

// One prompt that is up, from its making to its end.
class PamPasswordPrompt::Session {
 public:
  explicit Session(GtkWindow* parent);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs until End; returns End's answer.
  bool Run();
  // Takes the prompt down and ends Run. Later calls do nothing.
  void End(bool right);

 private:
  // How a worker's result finds its way back. Read and written on the main
  // thread only; `session` is cleared when the prompt stops waiting for it.
  struct Reply {
    Session* session;
  };
  struct Delivery {
    std::shared_ptr<PamCheck> check;
    std::shared_ptr<Reply> reply;
  };

  static void OnResponse(GtkDialog* dialog, gint response, gpointer data);
  static gboolean OnDelete(GtkWidget* dialog, GdkEvent* event, gpointer data);
  static void OnDestroy(GtkWidget* dialog, gpointer data);
  static void Work(std::shared_ptr<PamCheck> check, std::shared_ptr<Reply> reply) noexcept;
  static gboolean Deliver(gpointer data);

  void StartCheck();
  void Finish(const PamCheck& check);
  void StopWaiting();
  void SetBusy(bool busy);
  void Say(const std::string& text);

  ToplevelWindow dialog_;
  DialogOverShow over_show_;
  GtkWidget* entry_;
  GtkWidget* message_;
  std::unique_ptr<GMainLoop, LoopUnref> loop_{g_main_loop_new(nullptr, FALSE)};
  std::shared_ptr<Reply> reply_;  // while a check runs
  bool ended_ = false;
  bool right_ = false;
};

PamPasswordPrompt::Session::Session(GtkWindow* parent)
    : dialog_(GTK_WINDOW(gtk_dialog_new_with_buttons("websaver", parent, GTK_DIALOG_MODAL, "_Cancel",
                                                     GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr))),
      over_show_(dialog_.get(), parent),
      entry_(NewEntry()),
      message_(gtk_label_new("")) {
  GtkWindow* window = dialog_.get();
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_destroy_with_parent(window, TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(window));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  gtk_container_add(GTK_CONTAINER(area), gtk_label_new("Enter your password to end the screensaver."));
  gtk_entry_set_visibility(GTK_ENTRY(entry_), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(entry_), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_entry_set_activates_default(GTK_ENTRY(entry_), TRUE);
  gtk_container_add(GTK_CONTAINER(area), entry_);
  gtk_label_set_line_wrap(GTK_LABEL(message_), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(message_), 60);
  gtk_container_add(GTK_CONTAINER(area), message_);
  g_signal_connect(window, "response", G_CALLBACK(OnResponse), this);
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), this);
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_widget_hide(message_);
  gtk_widget_grab_focus(entry_);
}

PamPasswordPrompt::Session::~Session() {
  StopWaiting();
  // The handlers must not see the destruction that follows.
  g_signal_handlers_disconnect_by_data(dialog_.get(), this);
}

bool PamPasswordPrompt::Session::Run() {
  if (!ended_) g_main_loop_run(loop_.get());
  return right_;
}

void PamPasswordPrompt::Session::End(bool right) {
  if (ended_) return;
  ended_ = true;
  right_ = right;
  StopWaiting();
  gtk_widget_hide(GTK_WIDGET(dialog_.get()));
  g_main_loop_quit(loop_.get());
}

void PamPasswordPrompt::Session::OnResponse(GtkDialog*, gint response, gpointer data) {
  auto* session = static_cast<Session*>(data);
  try {
    if (response == GTK_RESPONSE_OK) {
      session->StartCheck();
    } else {
      session->End(false);
    }
  } catch (...) {
    session->End(false);
  }
}

// A close request (Escape, the window manager) is a cancel, answered by the
// response it also raises; the dialog stays ours to destroy.
gboolean PamPasswordPrompt::Session::OnDelete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

// Destroyed from outside, with the show window say: a cancel.
void PamPasswordPrompt::Session::OnDestroy(GtkWidget*, gpointer data) { static_cast<Session*>(data)->End(false); }

void PamPasswordPrompt::Session::StartCheck() {
  if (reply_ || ended_) return;
  auto check = std::make_shared<PamCheck>();
  check->service = PamServiceName();
  check->user = CurrentUserName();
  check->password = std::make_unique<SecretText>(gtk_entry_get_text(GTK_ENTRY(entry_)));
  // The entry's buffer wipes what it lets go of.
  gtk_entry_set_text(GTK_ENTRY(entry_), "");
  if (check->user.empty()) {
    check->reason = "the current user has no name";
    Finish(*check);
    return;
  }
  reply_ = std::make_shared<Reply>(Reply{this});
  SetBusy(true);
  try {
    std::thread(Work, check, reply_).detach();
  } catch (const std::system_error& error) {
    check->reason = error.what();
    Finish(*check);
  }
}

// The worker holds its own share of the check and of the way back, so it
// needs nothing of the prompt, which may be long gone when PAM returns.
void PamPasswordPrompt::Session::Work(std::shared_ptr<PamCheck> check, std::shared_ptr<Reply> reply) noexcept {
  pthread_setname_np(pthread_self(), "pam check");
  RunPamCheck(*check);
  try {
    auto* delivery = new Delivery{std::move(check), std::move(reply)};
    g_idle_add_full(G_PRIORITY_DEFAULT, Deliver, delivery,
                    [](gpointer done) { delete static_cast<Delivery*>(done); });
  } catch (...) {
    // Out of memory: the prompt stays busy until it is cancelled.
  }
}

gboolean PamPasswordPrompt::Session::Deliver(gpointer data) {
  const auto* delivery = static_cast<Delivery*>(data);
  Session* session = delivery->reply->session;
  if (!session) return G_SOURCE_REMOVE;
  try {
    session->Finish(*delivery->check);
  } catch (...) {
    session->End(false);
  }
  return G_SOURCE_REMOVE;
}

void PamPasswordPrompt::Session::Finish(const PamCheck& check) {
  StopWaiting();
  SetBusy(false);
  if (check.verdict == PamVerdict::kRight) return End(true);
  // A plain wrong password ends the prompt, as the system's dialog did;
  // whatever PAM had to say stays up until the person has read it.
  if (check.verdict == PamVerdict::kWrong && check.messages.empty()) return End(false);
  Say(Explanation(check));
}

void PamPasswordPrompt::Session::StopWaiting() {
  if (!reply_) return;
  reply_->session = nullptr;
  reply_.reset();
}

// While a check runs, nothing can be typed or sent again; cancelling still
// works.
void PamPasswordPrompt::Session::SetBusy(bool busy) {
  gtk_widget_set_sensitive(entry_, !busy);
  gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog_.get()), GTK_RESPONSE_OK, !busy);
}

// PAM's words come in the bytes its modules chose.
void PamPasswordPrompt::Session::Say(const std::string& text) {
  std::unique_ptr<gchar, GFree> shown(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  gtk_label_set_text(GTK_LABEL(message_), shown.get());
  gtk_widget_show(message_);
  gtk_widget_grab_focus(entry_);
}

bool PamPasswordPrompt::VerifySaverPassword() {
  if (session_) return false;
  Session session(parent_);
  session_ = &session;
  const bool right = session.Run();
  session_ = nullptr;
  return right;
}

void PamPasswordPrompt::Dismiss() {
  if (session_) session_->End(false);
}

}  // namespace websaver
