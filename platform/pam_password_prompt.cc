#include "platform/pam_password_prompt.h"

#include <pwd.h>
#include <security/pam_appl.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace websaver {
namespace {

constexpr char kDefaultService[] = "websaver";

// Text that must not outlive its use: wiped when destroyed.
class SecretText {
 public:
  explicit SecretText(const char* text) : bytes_(text, text + strlen(text) + 1) {}
  ~SecretText() { explicit_bzero(bytes_.data(), bytes_.size()); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  const char* c_str() const { return bytes_.data(); }

 private:
  std::vector<char> bytes_;
};

std::string ServiceName() {
  const char* chosen = std::getenv("WEBSAVER_PAM_SERVICE");
  if (!chosen || !*chosen) return kDefaultService;
  for (const char* c = chosen; *c; ++c) {
    if (!g_ascii_isalnum(*c) && *c != '.' && *c != '_' && *c != '-') return kDefaultService;
  }
  return chosen;
}

enum class CheckResult { kRight, kWrong, kError };

struct Check {
  std::string service;
  std::string user;
  SecretText password;
  CheckResult result = CheckResult::kError;
  std::string error;
};

// Answers PAM's hidden prompts with the password; shows nothing.
int Converse(int count, const pam_message** messages, pam_response** responses, void* data) {
  const auto* check = static_cast<const Check*>(data);
  auto* answers = static_cast<pam_response*>(calloc(count, sizeof(pam_response)));
  if (!answers) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF) {
      answers[i].resp = strdup(check->password.c_str());
      if (!answers[i].resp) {
        for (int k = 0; k < i; ++k) {
          if (answers[k].resp) {
            explicit_bzero(answers[k].resp, strlen(answers[k].resp));
            free(answers[k].resp);
          }
        }
        free(answers);
        return PAM_BUF_ERR;
      }
    } else if (messages[i]->msg_style == PAM_PROMPT_ECHO_ON) {
      // A question we cannot put to the user.
      free(answers);
      return PAM_CONV_ERR;
    }
  }
  *responses = answers;
  return PAM_SUCCESS;
}

void RunCheck(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* check = static_cast<Check*>(data);
  pam_conv conversation{Converse, check};
  pam_handle_t* handle = nullptr;
  int status = pam_start(check->service.c_str(), check->user.c_str(), &conversation, &handle);
  if (status == PAM_SUCCESS) status = pam_authenticate(handle, 0);
  switch (status) {
    case PAM_SUCCESS:
      check->result = CheckResult::kRight;
      break;
    case PAM_AUTH_ERR:
    case PAM_MAXTRIES:
      check->result = CheckResult::kWrong;
      break;
    default:
      check->result = CheckResult::kError;
      check->error = pam_strerror(handle, status);
      break;
  }
  if (handle) pam_end(handle, status);
  g_task_return_boolean(task, TRUE);
}

std::string CurrentUserName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return "";
  return found->pw_name;
}

// Runs the check on a worker thread, keeping the main loop (and the show)
// going until it ends.
void CheckOnWorker(Check& check) {
  bool done = false;
  GTask* task = g_task_new(
      nullptr, nullptr, [](GObject*, GAsyncResult*, gpointer finished) { *static_cast<bool*>(finished) = true; },
      &done);
  g_task_set_task_data(task, &check, nullptr);
  g_task_run_in_thread(task, RunCheck);
  g_object_unref(task);
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

struct Prompt {
  GtkWidget* dialog;
  GtkWidget* entry;
  GtkWidget* message;
};

Prompt MakePrompt(GtkWindow* parent) {
  GtkWidget* dialog = gtk_dialog_new_with_buttons("websaver", parent, GTK_DIALOG_MODAL, "_Cancel", GTK_RESPONSE_CANCEL,
                                                  "_OK", GTK_RESPONSE_OK, nullptr);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  gtk_container_add(GTK_CONTAINER(area), gtk_label_new("Enter your password to end the screensaver."));
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_container_add(GTK_CONTAINER(area), entry);
  GtkWidget* message = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(message), TRUE);
  gtk_container_add(GTK_CONTAINER(area), message);
  gtk_widget_show_all(dialog);
  gtk_widget_hide(message);
  gtk_widget_grab_focus(entry);
  return {dialog, entry, message};
}

// While a check runs, nothing can be typed or sent again.
void SetPromptBusy(const Prompt& prompt, bool busy) {
  gtk_widget_set_sensitive(prompt.entry, !busy);
  gtk_dialog_set_response_sensitive(GTK_DIALOG(prompt.dialog), GTK_RESPONSE_OK, !busy);
}

}  // namespace

bool PamPasswordPrompt::VerifySaverPassword() {
  Prompt prompt = MakePrompt(parent_);
  bool right = false;
  while (gtk_dialog_run(GTK_DIALOG(prompt.dialog)) == GTK_RESPONSE_OK) {
    Check check{ServiceName(),
                CurrentUserName(),
                SecretText(gtk_entry_get_text(GTK_ENTRY(prompt.entry))),
                CheckResult::kError,
                {}};
    // The entry's own buffer wipes what it held.
    gtk_entry_set_text(GTK_ENTRY(prompt.entry), "");
    SetPromptBusy(prompt, true);
    if (check.user.empty()) {
      check.error = "the current user has no name";
    } else {
      CheckOnWorker(check);
    }
    SetPromptBusy(prompt, false);
    if (check.result != CheckResult::kError) {
      right = check.result == CheckResult::kRight;
      break;
    }
    const std::string text = "The password could not be checked (" + check.error + "), so the screensaver goes on.";
    gtk_label_set_text(GTK_LABEL(prompt.message), text.c_str());
    gtk_widget_show(prompt.message);
    gtk_widget_grab_focus(prompt.entry);
  }
  gtk_widget_destroy(prompt.dialog);
  return right;
}

}  // namespace websaver
