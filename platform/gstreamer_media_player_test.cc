#include "platform/gstreamer_media_player.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "testing/main_loop.h"
#include "testing/run_in_child.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using testing::RunMainLoopUntil;
using testing::RunThisTestInAChild;

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the main loop for `duration`.
void RunFor(std::chrono::milliseconds duration) {
  RunMainLoopUntil([] { return false; }, duration);
}

class GStreamerMediaPlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A sine tone per file, of the length in its name; in mono, so that the
    // half second fits in a pipe's buffer.
    folder_ = new testing::TempDir;
    for (const char* name : {"half-second.wav", "five-seconds.ogg"}) {
      const std::string seconds = std::string(name).starts_with("half") ? "0.5" : "5";
      const std::string command =
          "sox -n -r 44100 -c 1 '" + Path(name) + "' synth " + seconds + " sine 440 vol 0.3 2>/dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    folder_->WriteFile("text.wav", std::string(2000, 'x'));
    folder_->WriteFile("empty.ogg", "");
    // A MIDI file: sound, but nothing installed decodes it.
    folder_->WriteFile("tune.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0", 26));
    folder_->MakeFolder("folder.wav");
  }
  static void TearDownTestSuite() { delete folder_; }
  static std::string Path(const std::string& name) { return folder_->Path() + name; }

  GStreamerMediaPlayerTest() {
    player_ = players_.CreateMediaPlayer();
    player_->OnNotify = [this](TMediaPlayer&, TMPNotifyValues value) { notified_.push_back(value); };
  }

  void Open(const std::string& name) {
    player_->SetFileName(Path(name));
    player_->Open();
  }

  static testing::TempDir* folder_;
  GStreamerMediaPlayers players_;
  std::unique_ptr<TMediaPlayer> player_;
  std::vector<TMPNotifyValues> notified_;
};

testing::TempDir* GStreamerMediaPlayerTest::folder_ = nullptr;

TEST_F(GStreamerMediaPlayerTest, OpenRefusesWhatCannotBePlayed) {
  for (const char* name : {"missing.wav", "folder.wav", "text.wav", "empty.ogg", "tune.mid"}) {
    EXPECT_THROW(Open(name), EMCIDeviceError) << name;
    EXPECT_EQ(player_->Mode(), TMPModes::mpNotReady) << name;
    EXPECT_THROW(player_->Play(), EMCIDeviceError) << name;
  }
  RunFor(200ms);
  EXPECT_THAT(notified_, IsEmpty());
}

TEST_F(GStreamerMediaPlayerTest, PlaysToTheEndAndSaysSoOnceEachTime) {
  Open("half-second.wav");
  EXPECT_EQ(player_->Mode(), TMPModes::mpStopped);
  const auto started = std::chrono::steady_clock::now();
  player_->Play();
  EXPECT_EQ(player_->Mode(), TMPModes::mpPlaying);
  ASSERT_TRUE(RunMainLoopUntil([&] { return !notified_.empty(); }));
  // Paced like a sound card, even on the stand-in output of a machine
  // without one.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);
  EXPECT_EQ(player_->Mode(), TMPModes::mpStopped);
  RunFor(300ms);
  EXPECT_THAT(notified_, ElementsAre(TMPNotifyValues::nvSuccessful));

  // Once more, from the start, though the sound output was let go.
  const auto again = std::chrono::steady_clock::now();
  player_->Play();
  EXPECT_EQ(player_->Mode(), TMPModes::mpPlaying);
  ASSERT_TRUE(RunMainLoopUntil([&] { return notified_.size() == 2; }));
  EXPECT_GE(std::chrono::steady_clock::now() - again, 400ms);
  EXPECT_THAT(notified_, ElementsAre(TMPNotifyValues::nvSuccessful, TMPNotifyValues::nvSuccessful));
}

TEST_F(GStreamerMediaPlayerTest, StopAndCloseReportTheAbortedPlayLater) {
  for (bool close : {false, true}) {
    notified_.clear();
    Open("five-seconds.ogg");
    player_->Play();
    RunFor(200ms);
    if (close) {
      player_->Close();
      EXPECT_EQ(player_->Mode(), TMPModes::mpNotReady);
    } else {
      player_->Stop();
      EXPECT_EQ(player_->Mode(), TMPModes::mpStopped);
    }
    // Not from inside the call, but from the main loop afterwards.
    EXPECT_THAT(notified_, IsEmpty());
    RunFor(300ms);
    EXPECT_THAT(notified_, ElementsAre(TMPNotifyValues::nvAborted)) << close;
    player_->Close();
    RunFor(100ms);
    EXPECT_THAT(notified_, ElementsAre(TMPNotifyValues::nvAborted)) << close;
  }
}

TEST_F(GStreamerMediaPlayerTest, PlayingAgainSupersedesThePlayBefore) {
  Open("five-seconds.ogg");
  player_->Play();
  player_->Play();
  RunFor(300ms);
  EXPECT_THAT(notified_, ElementsAre(TMPNotifyValues::nvSuperseded));
  EXPECT_EQ(player_->Mode(), TMPModes::mpPlaying);
}

TEST_F(GStreamerMediaPlayerTest, TheHandlerMayPlayTheNextFile) {
  player_->OnNotify = [this](TMediaPlayer& player, TMPNotifyValues value) {
    notified_.push_back(value);
    if (notified_.size() > 1) return;
    player.Close();
    player.SetFileName(Path("half-second.wav"));
    player.Open();
    player.Play();
  };
  Open("half-second.wav");
  player_->Play();
  ASSERT_TRUE(RunMainLoopUntil([&] { return notified_.size() == 2; }));
  EXPECT_THAT(notified_, ElementsAre(TMPNotifyValues::nvSuccessful, TMPNotifyValues::nvSuccessful));
}

// A file that is slow to read: a named pipe that holds nothing yet holds
// the preroll up until something is written into it. Open returns
// meanwhile; the Play asked for then starts once the file is ready, or fails.

// Opens `pipe` for reading and writing, so that nobody waits to open it and
// it stays there, empty, until the answer is closed; fails when it cannot.
int MakeSlowFile(const std::string& pipe) {
  EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int fd = open(pipe.c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  return fd;
}

TEST_F(GStreamerMediaPlayerTest, APlayAskedForWhileOpeningStartsOnceTheFileIsReady) {
  struct Case {
    const char* contents_of;
    TMPNotifyValues ends;
    TMPModes mode_after;
  };
  for (const Case& c : {Case{"half-second.wav", TMPNotifyValues::nvSuccessful, TMPModes::mpStopped},
                        Case{"text.wav", TMPNotifyValues::nvFailure, TMPModes::mpNotReady}}) {
    SCOPED_TRACE(c.contents_of);
    notified_.clear();
    const std::string pipe = Path(std::string("slow-") + c.contents_of);
    const int pipe_fd = MakeSlowFile(pipe);
    player_->SetFileName(pipe);
    player_->Open();
    EXPECT_EQ(player_->Mode(), TMPModes::mpStopped);
    player_->Play();
    EXPECT_EQ(player_->Mode(), TMPModes::mpPlaying);
    EXPECT_THAT(notified_, IsEmpty());

    // All at once: the file fits in the pipe.
    const std::string contents = testing::ReadFileOrFail(Path(c.contents_of));
    const auto written = std::chrono::steady_clock::now();
    ASSERT_EQ(write(pipe_fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    // The file ends once the player has taken it all.
    EXPECT_TRUE(RunMainLoopUntil([&] {
      int left = 0;
      return ioctl(pipe_fd, FIONREAD, &left) == 0 && left == 0;
    }));
    close(pipe_fd);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !notified_.empty(); }));
    if (c.ends == TMPNotifyValues::nvSuccessful) {
      EXPECT_GE(std::chrono::steady_clock::now() - written, 400ms);
    }
    EXPECT_EQ(player_->Mode(), c.mode_after);
    RunFor(200ms);
    EXPECT_THAT(notified_, ElementsAre(c.ends));
  }
}

TEST_F(GStreamerMediaPlayerTest, NothingArrivesOnceThePlayerIsGone) {
  Open("five-seconds.ogg");
  player_->Play();
  player_->Stop();
  player_.reset();
  RunFor(200ms);
  EXPECT_THAT(notified_, IsEmpty());
}

TEST_F(GStreamerMediaPlayerTest, NothingArrivesWhenThePlayerIsGoneBeforeItsFileIsReady) {
  const int pipe_fd = MakeSlowFile(Path("ready-too-late.wav"));
  Open("ready-too-late.wav");
  player_->Play();
  player_.reset();
  // The file's end ends the opening, which finds the player gone.
  close(pipe_fd);
  RunFor(500ms);
  EXPECT_THAT(notified_, IsEmpty());
}

// Sound outputs that hold the player up. Each test runs the program again as
// a child with such an output; the child's part drives the player, and ends
// as a program does, with the threads left in the output.

// What "on time" is for Stop and Close, which promise about 200 ms, and for
// Open, which promises about 250 ms after the first pipeline of the process
// was made (which loads GStreamer's plugins).
constexpr auto kPromptly = 250ms;
constexpr auto kOpensPromptly = GStreamerMediaPlayer::kOpenWait + 150ms;

// Set in the child's environment: the tone it plays.
constexpr char kChildTone[] = "WEBSAVER_TEST_CHILD_TONE";

// Makes a tone of `seconds` in `folder`; answers its path.
std::string MakeTone(const testing::TempDir& folder, int seconds) {
  const std::string tone = folder.Path() + "tone.wav";
  const std::string command =
      "sox -n -r 44100 -c 2 '" + tone + "' synth " + std::to_string(seconds) + " sine 440 vol 0.3 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return tone;
}

// A sound output that takes nothing: ALSA's default device made the file
// plugin, piping into a program that never reads, with no sound server to be
// found. The child plays into it until the device holds playback up, then
// stops and closes.

// The threads of this process that wait in a write to a pipe: to a program
// at a device's end that takes no more.
std::set<std::string> ThreadsWritingToAPipe() {
  std::set<std::string> threads;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream call(task.path() / "syscall");
    long number = -1;
    std::string fd;
    if (!(call >> number >> fd) || number != SYS_write) continue;
    std::error_code error;
    const std::string target =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(std::stol(fd, nullptr, 16)), error);
    if (target.starts_with("pipe:")) threads.insert(task.path().filename());
  }
  return threads;
}

// The child's part.
void PlayIntoABlockedOutput(const std::string& tone) {
  GStreamerMediaPlayers players;
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "Close" : "Stop, then Close");
    std::vector<TMPNotifyValues> notified;
    std::unique_ptr<TMediaPlayer> player = players.CreateMediaPlayer();
    player->OnNotify = [&](TMediaPlayer&, TMPNotifyValues value) { notified.push_back(value); };
    player->SetFileName(tone);
    player->Open();
    // Threads left in the devices of the cases before do not count.
    const std::set<std::string> held_before = ThreadsWritingToAPipe();
    player->Play();
    ASSERT_TRUE(RunMainLoopUntil([&] {
      const std::set<std::string> held = ThreadsWritingToAPipe();
      return std::any_of(held.begin(), held.end(), [&](const std::string& id) { return !held_before.contains(id); });
    })) << "the sound output did not hold playback up";

    auto begin = std::chrono::steady_clock::now();
    if (!close) {
      player->Stop();
      EXPECT_LT(std::chrono::steady_clock::now() - begin, kPromptly);
      EXPECT_EQ(player->Mode(), TMPModes::mpStopped);
      // The pause is held up with the sink: the pipeline cannot play again.
      EXPECT_THROW(player->Play(), EMCIDeviceError);
      begin = std::chrono::steady_clock::now();
    }
    player->Close();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, kPromptly);
    EXPECT_EQ(player->Mode(), TMPModes::mpNotReady);
    RunFor(300ms);
    EXPECT_THAT(notified, ElementsAre(TMPNotifyValues::nvAborted));
  }
}

TEST(GStreamerMediaPlayerOnABlockedOutput, StopAndCloseReturnOnTimeAndTheProgramStillEnds) {
  if (const char* tone = std::getenv(kChildTone)) return PlayIntoABlockedOutput(tone);

  testing::TempDir temp;
  const std::string tone = MakeTone(temp, 30);
  const std::string reader =
      temp.WriteFile("reader", "#!/bin/sh\necho $$ >>'" + temp.Path() + "readers'\nexec sleep 1000\n");
  ASSERT_EQ(chmod(reader.c_str(), 0755), 0);
  const std::string alsa_config =
      temp.WriteFile("asound.conf", "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"|exec '" +
                                        reader + "'\"\n  format raw\n}\n");
  RunThisTestInAChild({"ALSA_CONFIG_PATH=" + alsa_config, "PULSE_SERVER=unix:" + temp.Path() + "no-server",
                       std::string(kChildTone) + "=" + tone},
                      temp.Path() + "output");
  std::ifstream readers(temp.Path() + "readers");
  for (pid_t pid; readers >> pid;) kill(pid, SIGKILL);
}

// A sound server that never answers: the child listens where PULSE_SERVER
// points, takes the call and says nothing, so the sound output GStreamer
// picks waits in its connection for ever while the file prerolls. One child
// per way of ending the play: the sound outputs of a process share one
// connection, and only the first makes the call.

// Set in the child's environment: how it ends the play.
constexpr char kChildEnd[] = "WEBSAVER_TEST_CHILD_END";
enum class End { kClose, kStopThenClose, kDestruction };

// The child's part.
void OpenOnASilentServer(const std::string& tone, End end) {
  const std::string address = std::string(std::getenv("PULSE_SERVER")).substr(std::strlen("unix:"));
  const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(server, 0);
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  ASSERT_LT(address.size(), sizeof(where.sun_path));
  address.copy(where.sun_path, address.size());
  ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&where), sizeof(where)), 0);
  ASSERT_EQ(listen(server, SOMAXCONN), 0);

  GStreamerMediaPlayers players;
  std::vector<TMPNotifyValues> notified;
  std::unique_ptr<TMediaPlayer> player = players.CreateMediaPlayer();
  player->OnNotify = [&](TMediaPlayer&, TMPNotifyValues value) { notified.push_back(value); };
  player->SetFileName(tone);
  auto begin = std::chrono::steady_clock::now();
  player->Open();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, kOpensPromptly);
  EXPECT_EQ(player->Mode(), TMPModes::mpStopped);
  begin = std::chrono::steady_clock::now();
  player->Play();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, kPromptly);
  EXPECT_EQ(player->Mode(), TMPModes::mpPlaying);
  ASSERT_TRUE(RunMainLoopUntil([&] {
    pollfd call{server, POLLIN, 0};
    return poll(&call, 1, 0) == 1;
  })) << "the sound output did not call the server (is gstreamer1.0-pulseaudio installed?)";
  // Held open, unanswered, until the program ends.
  EXPECT_GE(accept4(server, nullptr, nullptr, SOCK_CLOEXEC), 0);
  // Still opening: the play has neither started nor ended.
  EXPECT_THAT(notified, IsEmpty());
  EXPECT_EQ(player->Mode(), TMPModes::mpPlaying);

  begin = std::chrono::steady_clock::now();
  switch (end) {
    case End::kStopThenClose:
      player->Stop();
      EXPECT_LT(std::chrono::steady_clock::now() - begin, kPromptly);
      EXPECT_EQ(player->Mode(), TMPModes::mpStopped);
      begin = std::chrono::steady_clock::now();
      [[fallthrough]];
    case End::kClose:
      player->Close();
      EXPECT_LT(std::chrono::steady_clock::now() - begin, kPromptly);
      EXPECT_EQ(player->Mode(), TMPModes::mpNotReady);
      ASSERT_TRUE(RunMainLoopUntil([&] { return !notified.empty(); }));
      break;
    case End::kDestruction:
      player.reset();
      EXPECT_LT(std::chrono::steady_clock::now() - begin, kPromptly);
      break;
  }
  RunFor(300ms);
  if (end == End::kDestruction) {
    EXPECT_THAT(notified, IsEmpty());
  } else {
    EXPECT_THAT(notified, ElementsAre(TMPNotifyValues::nvAborted));
  }
}

TEST(GStreamerMediaPlayerOnASilentSoundServer, OpenPlayAndCloseReturnOnTimeAndTheProgramStillEnds) {
  if (const char* tone = std::getenv(kChildTone)) {
    return OpenOnASilentServer(tone, static_cast<End>(std::atoi(std::getenv(kChildEnd))));
  }

  testing::TempDir temp;
  const std::string tone = MakeTone(temp, 5);
  for (End end : {End::kClose, End::kStopThenClose, End::kDestruction}) {
    const std::string name = std::to_string(static_cast<int>(end));
    SCOPED_TRACE(name);
    RunThisTestInAChild({"PULSE_SERVER=unix:" + temp.Path() + "silent-server-" + name,
                         std::string(kChildTone) + "=" + tone, std::string(kChildEnd) + "=" + name},
                        temp.Path() + "output");
  }
}

}  // namespace
}  // namespace websaver
