// The show's background music, as the show starts and stops it.
#pragma once

#include "settings/saver_setting.h"

namespace websaver {

class BackgroundMusic {
 public:
  virtual ~BackgroundMusic() = default;
  // Plays the Music list as the music settings say, if at all.
  virtual void StartBackgroundMusic(const TSaverSetting& setting) = 0;
  virtual void ClearPlaylist() = 0;
  virtual void StopMusic() = 0;
};

}  // namespace websaver
