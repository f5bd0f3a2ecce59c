// The music module: plays the Music list in the background while the show
// runs, in list order or at random, once or looping. ".MP3" files go to the
// MPEG player and the decoder module, every other file (and every file when
// UseMediaPlayerForMp3 is on) to the media player. The next track starts
// when the player of the last one reports its end; a track that cannot be
// started ends the music there. Everything runs on the main thread.
//
// A track that ends within kFailedTrackMs of its start failed (a sound
// output that breaks at once, a file that breaks off at its start). When as
// many tracks as a looping playlist holds have failed in a row, the music
// pauses for kRetryPauseMs before it tries the next one, and again after
// each further failure, so a broken device costs one attempt a minute, not
// a loop that spins all night. A track that lasts ends the pause for good.
//
// Members keep the names the documentation gives them (MyMusicSet,
// UseMediaPlayerForMp3, ...); the rest are in the house's member_ style.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/random_generator.h"
#include "core/repeating_timer.h"
#include "music/background_music.h"
#include "music/media_player.h"
#include "music/mpeg_module.h"
#include "music/mpeg_player.h"

namespace websaver {

// The playlist's state.
struct TMyMusicSet {
  // The playlist's own copy of the list; none before the first SetPlaylist.
  std::optional<std::vector<std::string>> Files;
  bool RandomMode = false;
  bool LoopMode = false;
  // The track being started; empty when there is none.
  std::string CurrentFile;
  // Index in Files of the current track; -1 before the first and after the
  // end.
  std::int32_t CurrentIndex = -1;
  // In random mode, the picks made since the playlist was set or last ran
  // out, minus one; -1 when none was made.
  std::int32_t PlayedCount = -1;
};

class MusicModule : public BackgroundMusic {
 public:
  // A track that ends sooner than this after its start failed. The MPEG
  // player checks for the end once a second: a track that fails at once is
  // reported on its first check, one that played on its second at the
  // earliest; this lies between the two.
  static constexpr std::uint32_t kFailedTrackMs = 1500;
  // The pause before the next attempt once every track failed in a row.
  static constexpr std::uint32_t kRetryPauseMs = 60000;

  // What the module plays with; all of it must outlive the module.
  struct Services {
    MpegModuleLoader& mpeg_modules;
    TimerFactory& timers;
    MediaPlayerFactory& media_players;
    RandomGenerator& random;
  };

  explicit MusicModule(Services services);
  // Destroys the MPEG player, then the media player.
  ~MusicModule() override;
  MusicModule(const MusicModule&) = delete;
  MusicModule& operator=(const MusicModule&) = delete;

  // Set from the MediaPlayerMp3 setting whenever the settings are read.
  void SetUseMediaPlayerForMp3(bool value) { UseMediaPlayerForMp3 = value; }

  void StartBackgroundMusic(const TSaverSetting& setting) override;
  void ClearPlaylist() override;
  void StopMusic() override;

  void SetPlaylist(const std::vector<std::string>& list, bool random, bool loop);
  // Chooses the next track into CurrentIndex and CurrentFile.
  void NextTrack();
  // Plays `file_name` and nothing after it, or the next track when it is
  // empty.
  void PlayTrack(const std::string& file_name);

  const TMyMusicSet& MusicSet() const { return MyMusicSet; }
  // The players, once made; for tests.
  TMPEGPlayer* MpegPlayer() const { return MpegPlayer_.get(); }
  TMediaPlayer* MciPlayer() const { return MciPlayer_.get(); }

 private:
  void PlayMpegFile(const std::string& file_name);
  void StopMpeg();
  void PlayMciFile(const std::string& file_name);
  void StopMci();
  void CreateMpegPlayer();
  void CreateMciPlayer();
  // Both players' end events.
  void TrackEnded();
  // kRetryPauseMs after every track failed.
  void RetryAfterFailures();

  Services services_;
  TMyMusicSet MyMusicSet;
  bool UseMediaPlayerForMp3 = false;
  std::unique_ptr<TMPEGPlayer> MpegPlayer_;
  std::unique_ptr<TMediaPlayer> MciPlayer_;
  // Ticks kFailedTrackMs after a track started: from then on it has lasted.
  std::unique_ptr<RepeatingTimer> track_timer_;
  bool track_lasted_ = false;
  // Tracks that failed since the last one that lasted.
  std::int64_t failures_in_row_ = 0;
  std::unique_ptr<RepeatingTimer> retry_timer_;
};

}  // namespace websaver
