/*
 * Tests MusicModule with fake players and a manual clock. The fake MPEG module and the fake media
 * player log into one shared CallLog, and Started reads the opened files back out of it. Time
 * moves only through ManualTimers::Pass, which drives the module's track and retry timers and the
 * MPEG player's end checks. EndTrack ends a track late enough to count as lasted, while
 * FailWhatPlays ends it at once. The fixture writes empty files and one folder into a temporary
 * folder, so FileExists sees real paths.
 */
#include "music/music_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testing/fake_mpeg_module.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using testing::CallLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A media player that plays nothing. Its notifications come when the test
// says: Finish() for a track that played to its end, DeliverQueued() for
// those a real one would post for later (a stopped or superseded play).
class FakeMediaPlayer : public TMediaPlayer {
 public:
  // refused is the factory's set, held by reference, so names added after a player is made still
  // count.
  FakeMediaPlayer(CallLog& log, const std::set<std::string>& refused) : log_(log), refused_(refused) {}
  ~FakeMediaPlayer() override { log_.push_back("media released"); }

  void Open() override {
    log_.push_back("media Open " + FileName());
    // Logs before throwing, so a refused Open still appears in Started.
    if (refused_.contains(FileName())) throw EMCIDeviceError("refused");
    opened_ = true;
  }
  void Play() override {
    log_.push_back("media Play");
    // Playing over a play queues a superseded notice, as Stop and Close queue an aborted one; none
    // of them arrives until DeliverQueued.
    if (playing_) queued_.push_back(TMPNotifyValues::nvSuperseded);
    playing_ = true;
  }
  TMPModes Mode() override {
    if (playing_) return TMPModes::mpPlaying;
    // Not ready once closed, and stopped while open but not playing.
    return opened_ ? TMPModes::mpStopped : TMPModes::mpNotReady;
  }
  void Stop() override {
    log_.push_back("media Stop");
    Abort();
  }
  void Close() override {
    log_.push_back("media Close");
    Abort();
    opened_ = false;
  }

  // The play ends: played to its end, or failed.
  void Finish(TMPNotifyValues value = TMPNotifyValues::nvSuccessful) {
    // ASSERT_TRUE in a void function returns on failure, so OnNotify is not called for a player
    // that is not playing.
    ASSERT_TRUE(playing_);
    playing_ = false;
    // OnNotify runs synchronously, so the module may start the next track inside Finish.
    OnNotify(*this, value);
  }
  void DeliverQueued() {
    // Pops before notifying, because a handler that stops the player may queue more notices, and
    // the loop delivers those too.
    while (!queued_.empty()) {
      const TMPNotifyValues value = queued_.front();
      queued_.pop_front();
      OnNotify(*this, value);
    }
  }

 private:
  void Abort() {
    if (playing_) queued_.push_back(TMPNotifyValues::nvAborted);
    playing_ = false;
  }

  CallLog& log_;
  const std::set<std::string>& refused_;
  bool opened_ = false;
  bool playing_ = false;
  std::deque<TMPNotifyValues> queued_;
};

// Timers on a clock of the test's own, which moves only when the test lets
// time pass.
class ManualTimers : public TimerFactory {
 public:
  std::unique_ptr<RepeatingTimer> MakeTimer(std::uint32_t interval_ms, std::function<void()> tick) override {
    // State is shared: the factory holds only weak references, so a destroyed timer drops out of
    // Pass.
    auto state = std::make_shared<State>(State{interval_ms, std::move(tick)});
    timers_.push_back(state);
    return std::make_unique<Timer>(state);
  }

  // Lets `ms` milliseconds pass, one at a time, ticking what is due.
  void Pass(std::uint32_t ms) {
    for (std::uint32_t i = 0; i < ms; ++i) {
      // The size is read each round, so a timer made during a tick is checked in the same
      // millisecond.
      for (std::size_t t = 0; t < timers_.size(); ++t) {
        const std::shared_ptr<State> timer = timers_[t].lock();
        // A timer with interval 0 never ticks. Elapsed time counts only while the timer runs, so a
        // 1000 ms timer ticks on the 1000th millisecond after its start.
        if (!timer || !timer->running || timer->interval_ms == 0 || ++timer->elapsed_ms < timer->interval_ms) continue;
        // Reset before the tick, so the count restarts even when the tick leaves the timer
        // running.
        timer->elapsed_ms = 0;
        timer->tick();
      }
    }
  }

 private:
  struct State {
    std::uint32_t interval_ms;
    std::function<void()> tick;
    bool running = false;
    std::uint32_t elapsed_ms = 0;
  };
  class Timer : public RepeatingTimer {
   public:
    explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void Start() override {
      // Starting a running timer keeps its count; only a stopped one restarts from 0.
      if (!state_->running) state_->elapsed_ms = 0;
      state_->running = true;
    }
    void Stop() override { state_->running = false; }

   private:
    std::shared_ptr<State> state_;
  };

  std::vector<std::weak_ptr<State>> timers_;
};

class FakeMediaPlayers : public MediaPlayerFactory {
 public:
  explicit FakeMediaPlayers(CallLog& log) : log_(log) {}
  std::unique_ptr<TMediaPlayer> CreateMediaPlayer() override {
    ++made;
    return std::make_unique<FakeMediaPlayer>(log_, refused);
  }
  int made = 0;
  std::set<std::string> refused;

 private:
  CallLog& log_;
};

class MusicModuleTest : public ::testing::Test {
 protected:
  MusicModuleTest() {
    // The files are empty, since only their names and existence matter; folder.mp3 is a folder,
    // which must not pass as a file.
    for (const char* name :
         {"a.mp3", "b.mp3", "c.wav", "d.ogg", "song.mp3", "SONG.Mp3", "song.wav", "song.mp3.bak", "noextension"}) {
      temp_.WriteFile(name, "");
    }
    temp_.MakeFolder("folder.mp3");
  }

  std::string File(const std::string& name) const { return temp_.Path() + name; }
  // A Music list entry: a web address as it is, a file name in the folder.
  std::string Entry(const std::string& name) const { return name.find("://") != std::string::npos ? name : File(name); }

  TSaverSetting Setting(const std::vector<std::string>& names, bool random = false, bool loop = false) const {
    TSaverSetting setting;
    for (const std::string& name : names) setting.Music.push_back(Entry(name));
    setting.PlayMusic = true;
    setting.RandomMusic = random;
    setting.LoopMusic = loop;
    return setting;
  }

  // The files started, in order: "mpeg NAME" or "media NAME", NAME without
  // the folder.
  std::vector<std::string> Started() const {
    std::vector<std::string> started;
    for (const std::string& call : log_) {
      // Matches the MPEG module's "Open " lines and the media player's "media Open " lines that
      // continue with the folder, so web addresses never match.
      for (const auto& [prefix, player] : {std::pair{"Open ", "mpeg "}, std::pair{"media Open ", "media "}}) {
        const std::string opening = std::string(prefix) + temp_.Path();
        if (call.starts_with(opening)) started.push_back(player + call.substr(opening.size()));
      }
    }
    return started;
  }

  FakeMediaPlayer& Media() { return static_cast<FakeMediaPlayer&>(*music_.MciPlayer()); }

  // The track playing now plays for a while, comes to its end, and its
  // player says so.
  void EndTrack() {
    // kFailedTrackMs passes first so the track timer marks the track as lasted. The MPEG player is
    // ticked directly rather than through the clock.
    timers_.Pass(MusicModule::kFailedTrackMs);
    // The media player is checked first, since both players may exist after a mixed list.
    if (music_.MciPlayer() && Media().Mode() == TMPModes::mpPlaying) {
      Media().Finish();
    } else {
      ASSERT_TRUE(music_.MpegPlayer() && music_.MpegPlayer()->Playing()) << "nothing is playing";
      loader_.module().ReachEnd();
      music_.MpegPlayer()->TimerTick();
    }
  }

  // Every track that plays fails at once, as on a sound output that breaks,
  // until nothing plays or `limit` tracks failed: the media player says so
  // from the main loop, the MPEG player at its next end check.
  void FailWhatPlays(int limit = 100) {
    for (int i = 0; i < limit; ++i) {
      // Media failures come at once. The MPEG end is seen at the player's next 1000 ms check,
      // sooner than kFailedTrackMs, so both kinds count as failed.
      if (music_.MciPlayer() && Media().Mode() == TMPModes::mpPlaying) {
        Media().Finish(TMPNotifyValues::nvFailure);
      } else if (music_.MpegPlayer() && music_.MpegPlayer()->Playing()) {
        loader_.module().ReachEnd();
        timers_.Pass(1000);
      } else {
        return;
      }
    }
  }
  bool Playing() {
    return (music_.MciPlayer() && Media().Mode() == TMPModes::mpPlaying) ||
           (music_.MpegPlayer() && music_.MpegPlayer()->Playing());
  }

  testing::TempDir temp_;
  testing::FakeMpegLoader loader_;
  // The module's calls and the media player's, in the order they came.
  CallLog& log_ = loader_.log;
  ManualTimers timers_;
  FakeMediaPlayers media_players_{log_};
  RandomGenerator random_;
  // Declared last so it is destroyed first, before the fakes it holds references to.
  MusicModule music_{{loader_, timers_, media_players_, random_}};
};

TEST_F(MusicModuleTest, SequentialPlaysTheListOnceInOrder) {
  music_.StartBackgroundMusic(Setting({"a.mp3", "c.wav", "b.mp3"}));
  // After the third end NextTrack passes the last index, and the set returns to -1.
  for (int i = 0; i < 3; ++i) EndTrack();
  EXPECT_THAT(Started(), ElementsAre("mpeg a.mp3", "media c.wav", "mpeg b.mp3"));
  const TMyMusicSet& set = music_.MusicSet();
  EXPECT_EQ(set.CurrentFile, "");
  EXPECT_EQ(set.CurrentIndex, -1);
  EXPECT_EQ(set.PlayedCount, -1);
}

TEST_F(MusicModuleTest, SequentialLoopingPlaysASingleFileAgainAndAgain) {
  music_.StartBackgroundMusic(Setting({"c.wav"}, /*random=*/false, /*loop=*/true));
  for (int i = 0; i < 4; ++i) EndTrack();
  // Five starts: the first from StartBackgroundMusic, then one per end.
  EXPECT_THAT(Started(), ElementsAre("media c.wav", "media c.wav", "media c.wav", "media c.wav", "media c.wav"));
}

TEST_F(MusicModuleTest, RandomWithoutLoopMakesOnePickPerEntryThenStops) {
  const std::vector<std::string> names = {"a.mp3", "b.mp3", "c.wav", "d.ogg"};
  for (const auto& list : {names, std::vector<std::string>{"c.wav"}}) {
    SCOPED_TRACE(list.size());
    log_.clear();
    // The same module serves both lists; StartBackgroundMusic stops it and resets the set.
    music_.StartBackgroundMusic(Setting(list, /*random=*/true, /*loop=*/false));
    // Picks may repeat an entry, but exactly list.size() tracks start before the list runs out.
    for (std::size_t i = 0; i < list.size(); ++i) EndTrack();
    const std::vector<std::string> started = Started();
    ASSERT_EQ(started.size(), list.size());
    for (const std::string& track : started) {
      EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const std::string& name) { return track.ends_with(name); }))
          << track;
    }
    EXPECT_EQ(music_.MusicSet().CurrentFile, "");
    EXPECT_EQ(music_.MusicSet().CurrentIndex, -1);
    EXPECT_EQ(music_.MusicSet().PlayedCount, -1);
  }
}

TEST_F(MusicModuleTest, RandomWithLoopGoesOnAndDrawsFromTheWholeList) {
  music_.StartBackgroundMusic(Setting({"c.wav", "d.ogg", "song.wav"}, /*random=*/true, /*loop=*/true));
  for (int i = 0; i < 60; ++i) EndTrack();
  const std::vector<std::string> started = Started();
  // 61: the first start plus one per end.
  EXPECT_EQ(started.size(), 61u);
  EXPECT_EQ(std::set<std::string>(started.begin(), started.end()),
            (std::set<std::string>{"media c.wav", "media d.ogg", "media song.wav"}));
}

TEST_F(MusicModuleTest, NothingHappensWithoutMusicOrWhenItIsOff) {
  TSaverSetting off = Setting({"a.mp3"});
  off.PlayMusic = false;
  // Setting({}) gives an empty Music list; off has music but PlayMusic false.
  for (const TSaverSetting& setting : {Setting({}), off}) {
    music_.StartBackgroundMusic(setting);
    EXPECT_THAT(log_, IsEmpty());
    EXPECT_EQ(music_.MpegPlayer(), nullptr);
    EXPECT_EQ(music_.MciPlayer(), nullptr);
    EXPECT_FALSE(music_.MusicSet().Files.has_value());
  }
}

TEST_F(MusicModuleTest, TheExtensionChoosesThePlayer) {
  struct Case {
    const char* name;
    bool media_for_mp3;
    const char* player;
  };
  const Case cases[] = {
      {"song.mp3", false, "mpeg"},      {"SONG.Mp3", false, "mpeg"},     {"song.wav", false, "media"},
      {"song.mp3.bak", false, "media"}, {"noextension", false, "media"}, {"song.mp3", true, "media"},
      {"SONG.Mp3", true, "media"},
  };
  for (const Case& c : cases) {
    log_.clear();
    music_.SetUseMediaPlayerForMp3(c.media_for_mp3);
    music_.PlayTrack(File(c.name));
    EXPECT_THAT(Started(), ElementsAre(std::string(c.player) + " " + c.name)) << c.name << " " << c.media_for_mp3;
  }
}

TEST_F(MusicModuleTest, WhatIsNotAFileEndsTheMusicThere) {
  // A missing file, a folder and a web address all fail FileExists. The music stops with that
  // entry left as CurrentFile.
  for (const char* gone : {"gone.mp3", "folder.mp3", "https://example.com/song.mp3"}) {
    log_.clear();
    music_.StartBackgroundMusic(Setting({"a.mp3", gone, "c.wav"}));
    EndTrack();
    EXPECT_THAT(Started(), ElementsAre("mpeg a.mp3")) << gone;
    EXPECT_EQ(music_.MusicSet().CurrentFile, Entry(gone));
  }
}

TEST_F(MusicModuleTest, PlayTrackWithANamePlaysThatFileAlone) {
  music_.StartBackgroundMusic(Setting({"a.mp3", "b.mp3", "c.wav"}));
  // The list is emptied by the named file, so nothing follows d.ogg's end.
  music_.PlayTrack(File("d.ogg"));
  EndTrack();
  EXPECT_THAT(Started(), ElementsAre("mpeg a.mp3", "media d.ogg"));
  EXPECT_THAT(*music_.MusicSet().Files, IsEmpty());
}

TEST_F(MusicModuleTest, NextTrackWithAnEmptyPlaylistChangesNothingButTheFile) {
  music_.NextTrack();
  EXPECT_EQ(music_.MusicSet().CurrentIndex, -1);
  music_.SetPlaylist({File("a.mp3"), File("c.wav")}, /*random=*/true, /*loop=*/false);
  music_.NextTrack();
  const TMyMusicSet before = music_.MusicSet();
  ASSERT_NE(before.CurrentIndex, -1);
  // ClearPlaylist resets the index and the count. PlayTrack with a name then sets only
  // CurrentFile, which NextTrack clears again without touching the rest.
  music_.ClearPlaylist();
  music_.PlayTrack(File("c.wav"));
  ASSERT_EQ(music_.MusicSet().CurrentFile, File("c.wav"));
  music_.NextTrack();
  EXPECT_EQ(music_.MusicSet().CurrentFile, "");
  EXPECT_EQ(music_.MusicSet().CurrentIndex, -1);
  EXPECT_EQ(music_.MusicSet().PlayedCount, -1);
}

TEST_F(MusicModuleTest, ClosingTheShowStopsEitherPlayerAndNothingStartsAfter) {
  // The show closes: ClearPlaylist, then StopMusic.
  music_.StartBackgroundMusic(Setting({"c.wav", "a.mp3"}));
  // ClearPlaylist before StopMusic empties the list, so the aborted notice delivered below finds
  // no next track.
  music_.ClearPlaylist();
  music_.StopMusic();
  // The media player reports the aborted play later, from the main loop.
  Media().DeliverQueued();
  EXPECT_THAT(Started(), ElementsAre("media c.wav"));
  EXPECT_THAT(log_, ::testing::Contains("media Stop"));
  EXPECT_EQ(Media().Mode(), TMPModes::mpNotReady);

  log_.clear();
  music_.StartBackgroundMusic(Setting({"a.mp3", "c.wav"}));
  music_.ClearPlaylist();
  music_.StopMusic();
  // a.mp3 was playing, so Stop and Close reach the MPEG module.
  EXPECT_THAT(log_, ::testing::IsSupersetOf({"Stop", "Close"}));
  // The module ends after all, later: nothing follows.
  loader_.module().ReachEnd();
  music_.MpegPlayer()->TimerTick();
  EXPECT_THAT(Started(), ElementsAre("mpeg a.mp3"));
  EXPECT_EQ(music_.MusicSet().CurrentFile, "");
}

TEST_F(MusicModuleTest, StartingStopsWhatPlays) {
  music_.PlayTrack(File("c.wav"));
  music_.StartBackgroundMusic(Setting({"a.mp3"}));
  const auto position = [&](const std::string& call) { return std::find(log_.begin(), log_.end(), call); };
  // The media player is stopped before the new list's first file opens.
  EXPECT_LT(position("media Play"), position("media Stop"));
  EXPECT_LT(position("media Stop"), position("Open " + File("a.mp3")));
  EXPECT_EQ(Media().Mode(), TMPModes::mpNotReady);
}

TEST_F(MusicModuleTest, APlayerThatFailsEndsTheMusicQuietly) {
  // The media player refuses the file.
  media_players_.refused.insert(File("c.wav"));
  music_.StartBackgroundMusic(Setting({"c.wav", "d.ogg"}));
  EXPECT_THAT(Started(), ElementsAre("media c.wav"));
  // The refused Open throws inside Guarded, so nothing plays and no end event comes; d.ogg never
  // starts.
  EXPECT_EQ(Media().Mode(), TMPModes::mpNotReady);

  // No decoder module: one attempt to load it, then every MP3 fails at Open.
  log_.clear();
  loader_.failure = MpegModuleLoader::Failure::kNotLoadable;
  music_.StartBackgroundMusic(Setting({"a.mp3", "c.wav"}));
  music_.PlayTrack(File("b.mp3"));
  // The loader is asked once, since b.mp3 reuses the player whose load failed; neither MP3 reaches
  // the module's Open.
  EXPECT_EQ(loader_.paths.size(), 1u);
  EXPECT_THAT(Started(), IsEmpty());
  EXPECT_EQ(music_.MusicSet().CurrentFile, File("b.mp3"));
}

TEST_F(MusicModuleTest, AFailingLoopPausesAMinuteBetweenAttempts) {
  struct Case {
    std::vector<std::string> names;
    bool random;
  };
  const Case cases[] = {
      {{"c.wav"}, false},
      {{"a.mp3"}, false},
      {{"a.mp3", "c.wav", "d.ogg"}, false},
      {{"c.wav", "d.ogg", "song.mp3"}, true},
  };
  // The module is reused across cases; ClearPlaylist and StopMusic at the end reset the failures
  // and the pause.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front() + " and " + std::to_string(c.names.size() - 1) + " more");
    log_.clear();
    music_.StartBackgroundMusic(Setting(c.names, c.random, /*loop=*/true));
    // As many tracks as the list holds, then a pause.
    FailWhatPlays();
    // The failure that brings the count to the list's size starts the pause instead of a track.
    EXPECT_EQ(Started().size(), c.names.size());
    EXPECT_FALSE(Playing());
    // One millisecond short of the pause nothing new starts; the next millisecond starts a retry.
    timers_.Pass(MusicModule::kRetryPauseMs - 1);
    EXPECT_EQ(Started().size(), c.names.size());
    // Then one attempt a minute while they keep failing.
    for (std::size_t minute = 1; minute <= 3; ++minute) {
      timers_.Pass(1);
      EXPECT_TRUE(Playing());
      // Each retry fails once and pauses again, since failures_in_row_ stays at or above the list
      // size.
      FailWhatPlays();
      EXPECT_EQ(Started().size(), c.names.size() + minute);
      timers_.Pass(MusicModule::kRetryPauseMs - 1);
    }
    music_.ClearPlaylist();
    music_.StopMusic();
  }
}

TEST_F(MusicModuleTest, ATrackThatLastsEndsThePause) {
  music_.StartBackgroundMusic(Setting({"c.wav", "d.ogg"}, /*random=*/false, /*loop=*/true));
  FailWhatPlays();
  timers_.Pass(MusicModule::kRetryPauseMs);
  // The sound output works again: the track plays long enough, and one
  // failure after it is no reason to pause.
  ASSERT_TRUE(Playing());
  EndTrack();
  // Each round fails one track and lets the next one last, so the count never gets past 1 of 2.
  for (int i = 0; i < 5; ++i) {
    FailWhatPlays(1);
    EndTrack();
  }
  EXPECT_THAT(Started(), ElementsAre("media c.wav", "media d.ogg", "media c.wav", "media d.ogg", "media c.wav",
                                     "media d.ogg", "media c.wav", "media d.ogg", "media c.wav", "media d.ogg",
                                     "media c.wav", "media d.ogg", "media c.wav", "media d.ogg"));
  EXPECT_TRUE(Playing());
}

TEST_F(MusicModuleTest, AFailingListThatDoesNotLoopRunsOutWithoutAPause) {
  music_.StartBackgroundMusic(Setting({"a.mp3", "c.wav", "d.ogg"}, /*random=*/false, /*loop=*/false));
  // Without loop, TrackEnded never pauses; the list runs out after three failures.
  FailWhatPlays();
  timers_.Pass(2 * MusicModule::kRetryPauseMs);
  EXPECT_THAT(Started(), ElementsAre("mpeg a.mp3", "media c.wav", "media d.ogg"));
  EXPECT_EQ(music_.MusicSet().CurrentIndex, -1);
}

TEST_F(MusicModuleTest, ClosingTheShowEndsThePauseAndTheNextShowStartsAtOnce) {
  music_.StartBackgroundMusic(Setting({"c.wav"}, /*random=*/false, /*loop=*/true));
  FailWhatPlays();
  music_.ClearPlaylist();
  music_.StopMusic();
  // ClearPlaylist stopped the retry timer, so two minutes pass without a retry.
  timers_.Pass(2 * MusicModule::kRetryPauseMs);
  EXPECT_THAT(Started(), ElementsAre("media c.wav"));

  // SetPlaylist resets the failure count, so the new show plays at once.
  music_.StartBackgroundMusic(Setting({"c.wav"}, /*random=*/false, /*loop=*/true));
  EXPECT_THAT(Started(), ElementsAre("media c.wav", "media c.wav"));
  EXPECT_TRUE(Playing());
}

}  // namespace
}  // namespace websaver
