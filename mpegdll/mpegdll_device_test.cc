// The default audio output, heard as a person would: a PulseAudio server of
// the test's own plays into a null sink, whose monitor parec records.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mpegdll/mpegdll.h"
#include "mpegdll/mpegdll_test_util.h"

extern char** environ;

namespace websaver::mpegdll::testing {
namespace {

// A child process, ended with SIGTERM and waited for when it goes. Its
// output goes to `log`.
class Child {
 public:
  Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { End(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  void End() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

bool Installed(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return system(command.c_str()) == 0;
}

class MpegdllDeviceTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_TRUE(Installed("pulseaudio") && Installed("parec"))
        << "pulseaudio or parec is missing: install the Debian packages pulseaudio and pulseaudio-utils";
    const std::string home = temp_.MakeFolder("pulse");
    const std::string socket = home + "native";
    server_address_ = "unix:" + socket;
    server_ = std::make_unique<Child>(
        std::vector<std::string>{"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no",
                                 "--disable-shm=yes", "--load=module-null-sink sink_name=websaver_test",
                                 "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket},
        // No session bus: on one, a second server would find the name of
        // the first taken and give up.
        std::vector<std::string>{"HOME=" + home, "XDG_RUNTIME_DIR=" + home, "XDG_CONFIG_HOME=" + home,
                                 "DBUS_SESSION_BUS_ADDRESS=disabled:", "DISPLAY="},
        home + "server.log");
    auto deadline = std::chrono::steady_clock::now() + 10s;
    struct stat status;
    while (stat(socket.c_str(), &status) != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the PulseAudio server did not start";
      std::this_thread::sleep_for(10ms);
    }
    SetVariable("PULSE_SERVER", server_address_);
    SetVariable("PULSE_COOKIE", home + "cookie");
  }

  void TearDown() override {
    ModuleTest::TearDown();
    recorder_.reset();
    server_.reset();
  }

  // Records what the null sink plays into `path` until StopRecording.
  void StartRecording(const std::string& path) {
    recorder_ = std::make_unique<Child>(
        std::vector<std::string>{"parec", "--server=" + server_address_, "--device=websaver_test.monitor",
                                 "--file-format=wav", "--channels=1", "--rate=44100", path},
        std::vector<std::string>{}, temp_.Path() + "parec.log");
    ASSERT_TRUE(recorder_->Started());
    std::this_thread::sleep_for(300ms);  // connected and recording
  }
  void StopRecording() { recorder_->End(); }

  std::string server_address_;
  std::unique_ptr<Child> server_;
  std::unique_ptr<Child> recorder_;
};

TEST_F(MpegdllDeviceTest, PlaysInRealTimeOnTheSoundServer) {
  std::string recording = temp_.Path() + "recording.wav";
  StartRecording(recording);
  OpenFile(Tone("stereo44.mp3"));
  ASSERT_EQ(SetOutputDevice(MPEGDLL_DEVICE_DEFAULT, nullptr), MPEGDLL_OK);
  auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(Play(0, 1000, &flag_), MPEGDLL_OK);
  EXPECT_TRUE(WaitForFlag(flag_));
  auto took = std::chrono::steady_clock::now() - begin;
  // The end is told once the server has the last sample, which it plays
  // within the device's quarter of a second.
  EXPECT_GE(took, 700ms);
  EXPECT_LT(took, 3s);
  EXPECT_EQ(GetCurrentPos(), 1000);
  // The thread drains the output and closes it after telling the end.
  EXPECT_TRUE(WaitForNoPlaybackThread());
  StopRecording();
  AudioFacts heard = Measure(recording);
  ASSERT_TRUE(heard.readable);
  EXPECT_GT(heard.samples, 44100 * 9 / 10);
  EXPECT_NEAR(heard.frequency, 440, 440 * 0.05);
}

TEST_F(MpegdllDeviceTest, PauseHoldsTheSoundForAsLongAsItLasts) {
  OpenFile(Tone("stereo44.mp3"));
  ASSERT_EQ(SetOutputDevice(MPEGDLL_DEVICE_DEFAULT, nullptr), MPEGDLL_OK);
  auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(Play(0, 1000, &flag_), MPEGDLL_OK);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Pause(0), MPEGDLL_OK);
  std::this_thread::sleep_for(100ms);
  std::int32_t paused_at = GetCurrentPos();
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(GetCurrentPos(), paused_at);
  EXPECT_EQ(FlagValue(flag_), 0);
  EXPECT_EQ(Pause(1), MPEGDLL_OK);
  EXPECT_TRUE(WaitForFlag(flag_));
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 1600ms);
}

TEST_F(MpegdllDeviceTest, StopEndsTheSoundAtOnce) {
  OpenFile(Tone("stereo44.mp3"));
  ASSERT_EQ(SetOutputDevice(MPEGDLL_DEVICE_DEFAULT, nullptr), MPEGDLL_OK);
  ASSERT_EQ(Play(0, 0, &flag_), MPEGDLL_OK);
  // The null sink takes its first second of sound in one go; by half-way
  // through the file it takes it as it plays.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (GetCurrentPos() < 1000 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(Stop(), MPEGDLL_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 400ms);
  EXPECT_LT(GetCurrentPos(), 2000);
  EXPECT_EQ(FlagValue(flag_), 0);
}

}  // namespace
}  // namespace websaver::mpegdll::testing
