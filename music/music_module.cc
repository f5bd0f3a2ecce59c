/*
 * Plays the background playlist. StartBackgroundMusic stops whatever plays, sets the list and
 * calls PlayTrack. PlayTrack gets its file from NextTrack, restarts the track timer and sends the
 * file by its extension to the MPEG player or the media player. Both players' end events come to
 * TrackEnded, which plays the next track or, after enough failures in a row on a looping list,
 * starts the retry timer instead. Every player call runs inside Guarded, so a failure ends the
 * music quietly instead of throwing.
 */
#include "music/music_module.h"

#include "core/ignoring_case.h"
#include "settings/file_helpers.h"

namespace websaver {
namespace {

// Runs `step`, dropping whatever it throws: a track that cannot be played
// or stopped is no reason to disturb the show.
template <typename Step>
void Guarded(Step step) {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

// The track timer stops itself at its first tick and marks the current track as lasted. The retry
// timer's tick makes the next attempt.
MusicModule::MusicModule(Services services)
    : services_(services),
      track_timer_(services_.timers.MakeTimer(kFailedTrackMs,
                                              [this] {
                                                track_timer_->Stop();
                                                track_lasted_ = true;
                                              })),
      retry_timer_(services_.timers.MakeTimer(kRetryPauseMs, [this] { RetryAfterFailures(); })) {}

MusicModule::~MusicModule() {
  Guarded([this] {
    // Resetting here destroys the MPEG player first; default destruction would go in reverse
    // declaration order, media player first.
    MpegPlayer_.reset();
    MciPlayer_.reset();
  });
}

void MusicModule::StartBackgroundMusic(const TSaverSetting& setting) {
  // When music is off or the list is empty nothing is stopped, so whatever plays keeps playing.
  if (!setting.PlayMusic) return;
  if (setting.Music.empty()) return;
  StopMusic();
  SetPlaylist(setting.Music, setting.RandomMusic, setting.LoopMusic);
  PlayTrack("");
}

void MusicModule::SetPlaylist(const std::vector<std::string>& list, bool random, bool loop) {
  MyMusicSet.Files = list;
  MyMusicSet.RandomMode = random;
  MyMusicSet.LoopMode = loop;
  // Seeded from the clock for each new list, so random picks differ from one show to the next.
  services_.random.Seed(MillisecondsSinceMidnightUtc());
  MyMusicSet.CurrentFile.clear();
  MyMusicSet.CurrentIndex = -1;
  // Both -1, so the first NextTrack takes index 0 or makes a first random pick.
  MyMusicSet.PlayedCount = -1;
  failures_in_row_ = 0;
}

void MusicModule::NextTrack() {
  TMyMusicSet& set = MyMusicSet;
  set.CurrentFile.clear();
  // With no list or an empty one, only CurrentFile changes; the index and the count keep their
  // values.
  if (!set.Files || set.Files->empty()) return;
  const auto count = static_cast<std::int32_t>(set.Files->size());
  if (set.RandomMode) {
    // Without loop, a 3-entry list picks at counts 0, 1 and 2, and the fourth call, at count 3,
    // ends the list. Picks are independent, so an entry may repeat.
    ++set.PlayedCount;
    if (set.LoopMode) {
      set.CurrentIndex = services_.random.UniformInt(count);
    } else if (count <= set.PlayedCount) {
      set.CurrentIndex = -1;
    } else {
      set.CurrentIndex = services_.random.UniformInt(count);
    }
  } else if (set.CurrentIndex == -1) {
    set.CurrentIndex = 0;
  } else if (++set.CurrentIndex >= count) {
    set.CurrentIndex = set.LoopMode ? 0 : -1;
  }
  if (set.CurrentIndex == -1) {
    set.CurrentFile.clear();
    // The list ran out, so PlayedCount resets and a random list counts its picks afresh.
    set.PlayedCount = -1;
  } else {
    set.CurrentFile = (*set.Files)[static_cast<std::size_t>(set.CurrentIndex)];
  }
}

void MusicModule::PlayTrack(const std::string& file_name) {
  if (!file_name.empty()) {
    MyMusicSet.CurrentFile = file_name;
    // A named file replaces the playlist. The list is emptied, so later NextTrack calls find
    // nothing and the music ends after this file.
    if (MyMusicSet.Files) MyMusicSet.Files->clear();
  } else {
    NextTrack();
  }
  // A copy: the player's end event may come back here and choose another.
  const std::string file = MyMusicSet.CurrentFile;
  // Anything FileExists rejects ends the music here. No timer starts and no player is called, so
  // no end event follows.
  if (!FileExists(file)) return;
  track_lasted_ = false;
  // Stopped before it is started so the count restarts even if the timer was running. The track
  // counts as failed unless kFailedTrackMs pass before its end.
  track_timer_->Stop();
  track_timer_->Start();
  Guarded([&] {
    // The extension is compared without case, so .mp3 and .Mp3 both go to the MPEG player.
    if (EqualsIgnoringCase(FileExtension(file), ".MP3") && !UseMediaPlayerForMp3) {
      PlayMpegFile(file);
    } else {
      PlayMciFile(file);
    }
  });
}

void MusicModule::PlayMpegFile(const std::string& file_name) {
  Guarded([&] {
    // The player is made and loaded only once. If its LoadDLL failed, the player is kept and later
    // MP3s fail at Open without a new load.
    if (!MpegPlayer_) {
      CreateMpegPlayer();
      MpegPlayer_->LoadDLL();
    }
    MpegPlayer_->SetStreamName(file_name);
    MpegPlayer_->Open();
    MpegPlayer_->Play();
  });
}

void MusicModule::CreateMpegPlayer() {
  MpegPlayer_ = std::make_unique<TMPEGPlayer>(services_.mpeg_modules, services_.timers);
  TMPEGPlayer& player = *MpegPlayer_;
  player.SetSeekable(false);
  player.SetFromStream(false);
  player.SetPlayerPriority(TPlayPriority::Normal);
  player.SetUseTimer(true);
  player.SetTimerFreq(1000);
  player.SetAutoPlay(false);
  player.SetOutputDevice(TOutputDevice::wavemapper);
  player.SetStartPos(0);
  player.SetEndPos(0);
  player.SetPathToDLL("");
  // The end event is the MPEG player's only route to the next track.
  player.OnPlayEnd = [this](TMPEGPlayer&) { TrackEnded(); };
}

void MusicModule::StopMpeg() {
  if (!MpegPlayer_) return;
  Guarded([this] {
    // Only a playing stream is stopped and closed; one that is stopped or has ended stays open.
    if (MpegPlayer_->GetPlayerMode() == MPEGDLL_MODE_PLAYING) {
      MpegPlayer_->Stop();
      MpegPlayer_->Close();
    }
  });
}

void MusicModule::CreateMciPlayer() {
  MciPlayer_ = services_.media_players.CreateMediaPlayer();
  // Every notification counts as an end, whatever its value, including aborted and superseded
  // ones.
  MciPlayer_->OnNotify = [this](TMediaPlayer&, TMPNotifyValues) { TrackEnded(); };
}

void MusicModule::PlayMciFile(const std::string& file_name) {
  Guarded([&] {
    if (!MciPlayer_) CreateMciPlayer();
    // Closing first replaces a file that is already open.
    MciPlayer_->Close();
    MciPlayer_->SetFileName(file_name);
    MciPlayer_->Open();
    MciPlayer_->Play();
  });
}

void MusicModule::StopMci() {
  if (!MciPlayer_) return;
  Guarded([this] {
    if (MciPlayer_->Mode() == TMPModes::mpPlaying) {
      MciPlayer_->Stop();
      MciPlayer_->Close();
    }
  });
}

void MusicModule::StopMusic() {
  Guarded([this] {
    StopMpeg();
    StopMci();
  });
  // The playlist itself is kept, so an end event that arrives later still moves on to its next
  // track.
  MyMusicSet.CurrentFile.clear();
  track_timer_->Stop();
  retry_timer_->Stop();
}

void MusicModule::ClearPlaylist() {
  if (MyMusicSet.Files) MyMusicSet.Files->clear();
  MyMusicSet.CurrentFile.clear();
  MyMusicSet.CurrentIndex = -1;
  MyMusicSet.PlayedCount = -1;
  failures_in_row_ = 0;
  // The retry pause ends and the failure count restarts, so the next list plays at once.
  retry_timer_->Stop();
}

void MusicModule::TrackEnded() {
  track_timer_->Stop();
  // track_lasted_ is set by the track timer's tick, so an end after kFailedTrackMs resets the
  // count and an earlier end adds one. On a looping 3-entry list whose tracks all fail, the third
  // end reaches 3 and starts the pause.
  failures_in_row_ = track_lasted_ ? 0 : failures_in_row_ + 1;
  const TMyMusicSet& set = MyMusicSet;
  // Only a looping playlist can fail for ever; any other runs out.
  if (set.LoopMode && set.Files && !set.Files->empty() &&
      failures_in_row_ >= static_cast<std::int64_t>(set.Files->size())) {
    retry_timer_->Start();
    return;
  }
  PlayTrack("");
}

void MusicModule::RetryAfterFailures() {
  // Stopped first so it ticks once per pause. failures_in_row_ is not reset here, so one more
  // failure starts the pause again.
  retry_timer_->Stop();
  // Called from the timer's main-loop callback: nothing may escape.
  Guarded([this] { PlayTrack(""); });
}

}  // namespace websaver
