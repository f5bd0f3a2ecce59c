// The music module: the playlist and its players. The show starts and stops
// the music through it; playing comes with the players, and until then the
// show is silent.
#pragma once

#include "music/background_music.h"

namespace websaver {

class MusicModule : public BackgroundMusic {
 public:
  void StartBackgroundMusic(const TSaverSetting&) override {}
  void ClearPlaylist() override {}
  void StopMusic() override {}
};

}  // namespace websaver
