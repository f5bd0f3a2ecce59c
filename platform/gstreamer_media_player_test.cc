#include "platform/gstreamer_media_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace websaver {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the main loop until `done` or `timeout`; answers `done()`.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

// Runs the main loop for `duration`.
void RunFor(std::chrono::milliseconds duration) {
  RunUntil([] { return false; }, duration);
}

class GStreamerMediaPlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A sine tone per file, of the length in its name.
    folder_ = new testing::TempDir;
    for (const char* name : {"half-second.wav", "five-seconds.ogg"}) {
      const std::string seconds = std::string(name).starts_with("half") ? "0.5" : "5";
      const std::string command =
          "sox -n -r 44100 -c 2 '" + Path(name) + "' synth " + seconds + " sine 440 vol 0.3 2>/dev/null";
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

TEST_F(GStreamerMediaPlayerTest, PlaysToTheEndAndSaysSoOnce) {
  Open("half-second.wav");
  EXPECT_EQ(player_->Mode(), TMPModes::mpStopped);
  const auto started = std::chrono::steady_clock::now();
  player_->Play();
  EXPECT_EQ(player_->Mode(), TMPModes::mpPlaying);
  ASSERT_TRUE(RunUntil([&] { return !notified_.empty(); }));
  // Paced like a sound card, even on the stand-in output of a machine
  // without one.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);
  EXPECT_EQ(player_->Mode(), TMPModes::mpStopped);
  RunFor(300ms);
  EXPECT_THAT(notified_, ElementsAre(TMPNotifyValues::nvSuccessful));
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
  ASSERT_TRUE(RunUntil([&] { return notified_.size() == 2; }));
  EXPECT_THAT(notified_, ElementsAre(TMPNotifyValues::nvSuccessful, TMPNotifyValues::nvSuccessful));
}

TEST_F(GStreamerMediaPlayerTest, NothingArrivesOnceThePlayerIsGone) {
  Open("five-seconds.ogg");
  player_->Play();
  player_->Stop();
  player_.reset();
  RunFor(200ms);
  EXPECT_THAT(notified_, IsEmpty());
}

}  // namespace
}  // namespace websaver
