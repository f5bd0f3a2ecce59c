#include "platform/pam_check.h"

#include <security/pam_appl.h>
#include <string.h>

#include <cstdlib>

namespace websaver {

SecretText::SecretText(std::string_view text) : buffer_(text.size() + 1) {
  memcpy(buffer_.data(), text.data(), text.size());
}

namespace {

// PAM frees the answers it is handed, but does not wipe them: answers that
// never reach it are wiped here.
void DropAnswers(pam_response* answers, int count) {
  for (int i = 0; i < count; ++i) {
    if (answers[i].resp) {
      explicit_bzero(answers[i].resp, strlen(answers[i].resp));
      free(answers[i].resp);
    }
  }
  free(answers);
}

int Converse(int count, const pam_message** messages, pam_response** responses, void* data) {
  if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
  auto* check = static_cast<PamCheck*>(data);
  auto* answers = static_cast<pam_response*>(calloc(count, sizeof(pam_response)));
  if (!answers) return PAM_BUF_ERR;
  int status = PAM_SUCCESS;
  try {
    for (int i = 0; i < count && status == PAM_SUCCESS; ++i) {
      switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
          answers[i].resp = check->password ? strdup(check->password->c_str()) : nullptr;
          if (!answers[i].resp) status = PAM_BUF_ERR;
          break;
        case PAM_TEXT_INFO:
        case PAM_ERROR_MSG:
          if (messages[i]->msg && *messages[i]->msg) check->messages.emplace_back(messages[i]->msg);
          break;
        default:
          // A visible question (a user name, a one-time code) or a binary
          // one: nobody can be asked.
          status = PAM_CONV_ERR;
          break;
      }
    }
  } catch (...) {
    status = PAM_BUF_ERR;
  }
  if (status != PAM_SUCCESS) {
    DropAnswers(answers, count);
    return status;
  }
  *responses = answers;
  return PAM_SUCCESS;
}

PamVerdict Judge(int status, bool authenticated) {
  if (authenticated) {
    // An expired password is still the right one: changing it is the login
    // screen's business, and refusing it would lock the user out of a
    // session that is already theirs.
    return status == PAM_SUCCESS || status == PAM_NEW_AUTHTOK_REQD ? PamVerdict::kRight : PamVerdict::kRefused;
  }
  return status == PAM_AUTH_ERR || status == PAM_MAXTRIES ? PamVerdict::kWrong : PamVerdict::kError;
}

}  // namespace

void RunPamCheck(PamCheck& check) {
  pam_conv conversation{Converse, &check};
  pam_handle_t* handle = nullptr;
  bool authenticated = false;
  int status = pam_start(check.service.c_str(), check.user.c_str(), &conversation, &handle);
  if (status == PAM_SUCCESS) {
    status = pam_authenticate(handle, 0);
    if (status == PAM_SUCCESS) {
      authenticated = true;
      status = pam_acct_mgmt(handle, 0);
    }
  }
  check.verdict = Judge(status, authenticated);
  try {
    if (check.verdict == PamVerdict::kRefused || check.verdict == PamVerdict::kError) {
      check.reason = pam_strerror(handle, status);
    }
  } catch (...) {
    check.reason.clear();
  }
  if (handle) pam_end(handle, status);
  check.password.reset();
}

}  // namespace websaver
