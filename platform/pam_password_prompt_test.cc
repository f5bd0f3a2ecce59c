// The password prompt on a real display, checking with PAM services of the
// tests' own, which are written into /etc/pam.d (so this needs root) and
// removed afterwards.
#include "platform/pam_password_prompt.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/main_loop.h"

namespace websaver {
namespace {

using testing::RunMainLoopUntil;

using namespace std::chrono_literals;

// The services, by kind.
constexpr const char* kStacks[][2] = {
    {"permit", "auth required pam_permit.so\naccount required pam_permit.so\n"},
    {"refused",
     "auth required pam_permit.so\n"
     "account required pam_echo.so Your account has expired.\n"
     "account required pam_deny.so\n"},
    // PAM stays busy for longer than any test waits for a prompt to go.
    {"hung", "auth required pam_exec.so /bin/sleep 4\naccount required pam_permit.so\n"},
};

std::string ServiceName(const std::string& kind) {
  return "websaver-prompt-test-" + kind + "-" + std::to_string(getpid());
}

// The prompt's window, if one is up or hidden but not yet destroyed.
GtkWidget* FindPrompt() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* item = windows; item; item = item->next) {
    const char* title = gtk_window_get_title(GTK_WINDOW(item->data));
    if (GTK_IS_DIALOG(item->data) && title && std::string(title) == "websaver") found = GTK_WIDGET(item->data);
  }
  g_list_free(windows);
  return found;
}

GtkWidget* VisiblePrompt() {
  GtkWidget* prompt = FindPrompt();
  return prompt && gtk_widget_get_mapped(prompt) ? prompt : nullptr;
}

void CollectWidgets(GtkWidget* widget, std::vector<GtkWidget*>& widgets) {
  widgets.push_back(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child; child = child->next) CollectWidgets(GTK_WIDGET(child->data), widgets);
  g_list_free(children);
}

GtkEntry* PasswordEntry(GtkWidget* prompt) {
  std::vector<GtkWidget*> widgets;
  CollectWidgets(prompt, widgets);
  for (GtkWidget* widget : widgets) {
    if (GTK_IS_ENTRY(widget)) return GTK_ENTRY(widget);
  }
  return nullptr;
}

// The text of every label the person can see in the prompt.
std::string VisibleText(GtkWidget* prompt) {
  std::vector<GtkWidget*> widgets;
  CollectWidgets(prompt, widgets);
  std::string text;
  for (GtkWidget* widget : widgets) {
    if (GTK_IS_LABEL(widget) && gtk_widget_is_visible(widget)) text += gtk_label_get_text(GTK_LABEL(widget)) + std::string("\n");
  }
  return text;
}

void Answer(GtkWidget* prompt, const char* password) {
  gtk_entry_set_text(PasswordEntry(prompt), password);
  gtk_dialog_response(GTK_DIALOG(prompt), GTK_RESPONSE_OK);
}

// Whether the worker thread of a check is running in this process.
bool CheckRunning() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return false;
  bool running = false;
  while (dirent* task = readdir(tasks)) {
    std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
    std::string name;
    if (std::getline(comm, name) && name == "pam check") running = true;
  }
  closedir(tasks);
  return running;
}

// One step of what a person (or the show) does while the prompt is up:
// `ready` is polled, and once true `act` runs and the next step begins.
struct Step {
  std::function<bool()> ready;
  std::function<void(PamPasswordPrompt&)> act;
};

const Step kAnswer{[] { return VisiblePrompt() != nullptr; },
                   [](PamPasswordPrompt&) { Answer(VisiblePrompt(), "secret"); }};
const Step kDismiss{[] { return VisiblePrompt() != nullptr; }, [](PamPasswordPrompt& prompt) { prompt.Dismiss(); }};

class PamPasswordPromptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const auto& [kind, stack] : kStacks) {
      const std::string path = "/etc/pam.d/" + ServiceName(kind);
      std::ofstream(path) << stack;
    }
  }

  static void TearDownTestSuite() {
    for (const auto& [kind, stack] : kStacks) std::remove(("/etc/pam.d/" + ServiceName(kind)).c_str());
  }

  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run the tests through scripts/with-display";
    ASSERT_EQ(access("/etc/pam.d", W_OK), 0) << "the tests' own PAM services go to /etc/pam.d: run them as root";
  }

  void TearDown() override {
    if (parent_) gtk_widget_destroy(parent_);
    unsetenv("WEBSAVER_PAM_SERVICE");
  }

  // Asks with the service of `kind`, over a window of its own, while
  // `steps` are taken in turn from the main loop; answers what
  // VerifySaverPassword answered.
  bool Ask(const std::string& kind, std::vector<Step> steps) {
    setenv("WEBSAVER_PAM_SERVICE", ServiceName(kind).c_str(), 1);
    if (!parent_) {
      parent_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      gtk_widget_show(parent_);
    }
    PamPasswordPrompt prompt(GTK_WINDOW(parent_));
    struct Script {
      PamPasswordPrompt& prompt;
      std::vector<Step> steps;
      size_t next = 0;
    } script{prompt, std::move(steps)};
    const guint source = g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
          auto* script = static_cast<Script*>(data);
          if (script->next < script->steps.size() && script->steps[script->next].ready()) {
            script->steps[script->next++].act(script->prompt);
          }
          return G_SOURCE_CONTINUE;
        },
        &script);
    const bool right = prompt.VerifySaverPassword();
    g_source_remove(source);
    EXPECT_EQ(script.next, script.steps.size()) << "the prompt ended before every step was taken";
    return right;
  }

  GtkWidget* parent_ = nullptr;
};

TEST_F(PamPasswordPromptTest, EndsOnTheAnswerOrWhenTakenDown) {
  GtkWidget** parent = &parent_;
  struct Case {
    const char* name;
    const char* service;
    std::vector<Step> steps;
    bool right;
  };
  const Case cases[] = {
      {"right password", "permit", {kAnswer}, true},
      {"dismissed", "permit", {kDismiss}, false},
      {"dismissed twice", "permit",
       {{[] { return VisiblePrompt() != nullptr; },
         [](PamPasswordPrompt& p) {
           p.Dismiss();
           p.Dismiss();
         }}},
       false},
      {"cancelled", "permit",
       {{[] { return VisiblePrompt() != nullptr; },
         [](PamPasswordPrompt&) { gtk_dialog_response(GTK_DIALOG(VisiblePrompt()), GTK_RESPONSE_CANCEL); }}},
       false},
      {"prompt destroyed", "permit",
       {{[] { return VisiblePrompt() != nullptr; }, [](PamPasswordPrompt&) { gtk_widget_destroy(VisiblePrompt()); }}},
       false},
      {"show window destroyed", "permit",
       {{[] { return VisiblePrompt() != nullptr; },
         [parent](PamPasswordPrompt&) {
           gtk_widget_destroy(*parent);
           *parent = nullptr;
         }}},
       false},
      // The account may not be used: PAM's word stays up until the prompt is
      // taken down.
      {"refused account", "refused",
       {kAnswer,
        {[] {
           GtkWidget* shown = VisiblePrompt();
           return shown && VisibleText(shown).find("may not be used now") != std::string::npos;
         },
         [](PamPasswordPrompt& p) {
           const std::string text = VisibleText(VisiblePrompt());
           EXPECT_NE(text.find("Your account has expired."), std::string::npos) << text;
           p.Dismiss();
         }}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ask(c.service, c.steps), c.right);
    EXPECT_EQ(FindPrompt(), nullptr) << "a prompt is left";
  }
}

TEST_F(PamPasswordPromptTest, DismissedWhileACheckHangsEndsWithoutWaitingForIt) {
  EXPECT_FALSE(Ask("hung", {kAnswer, {CheckRunning, [](PamPasswordPrompt& p) { p.Dismiss(); }}}));
  EXPECT_TRUE(CheckRunning()) << "the prompt waited for PAM";
  EXPECT_EQ(FindPrompt(), nullptr) << "the prompt is left";

  // PAM's late answer changes nothing, and the next prompt works.
  ASSERT_TRUE(RunMainLoopUntil([] { return !CheckRunning(); }, 60s)) << "the check never ended";
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(FindPrompt(), nullptr);
  EXPECT_TRUE(Ask("permit", {kAnswer}));
}

TEST_F(PamPasswordPromptTest, DismissWithoutAPromptDoesNothing) {
  PamPasswordPrompt prompt(nullptr);
  prompt.Dismiss();
  EXPECT_EQ(FindPrompt(), nullptr);
  EXPECT_TRUE(Ask("permit", {kAnswer}));
}

}  // namespace
}  // namespace websaver
