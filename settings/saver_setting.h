// TSaverSetting: everything the settings file says, in memory.
//
// Each field carries the name of its key in the settings file, and its
// initializer is the value it has when the file does not say otherwise.
// Most fields are only carried along for the builder's other kinds of
// screensaver (pictures, flash, video); this program plays the Web and Music
// lists and reads the Web*, music, exit-condition and dialog fields.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace websaver {

// An ordered content list; duplicates allowed. Entries are web addresses,
// folder paths ending in '/', or full paths of files.
using ContentList = std::vector<std::string>;

struct TSaverSetting {
  ContentList Pictures;
  bool StetchImage = false;
  bool RandomImage = true;
  bool AllowReverseTransition = false;
  bool ClearOldImage = false;
  std::int32_t ImageInterval = 3;
  std::int32_t BackgroundColor = 0;
  std::string PicturePath;

  ContentList Music;
  bool PlayMusic = true;
  bool RandomMusic = false;
  bool LoopMusic = true;
  std::string MusicPath;

  std::int32_t EffectSpeed2 = 3;
  // Bit n set: transition n switched on.
  std::bitset<128> Transitions;
  bool ForceHide = false;
  // Caption position code, always 0 to 5.
  std::int32_t Position = 0;
  std::int32_t X = 10;
  std::int32_t Y = 10;
  std::string FontName = "MS Sans Serif";
  std::int32_t FontSize = 9;
  std::int32_t FontColor = 16777215;
  bool FontBold = false;
  bool FontItalic = false;
  bool FontUnderline = false;
  bool FontStrikeout = false;

  bool MouseMove = false;
  bool MousePress = true;
  bool KeyboardPress = true;
  bool ShowCursor = false;
  bool OnlyEscKeyExit = false;

  ContentList Flash;
  bool FlashRandom = false;
  std::int32_t FlashSize = 0;
  std::int32_t FlashQuality = 1;
  std::int32_t FlashColor = 0;
  bool FlashMute = false;
  std::int32_t FlashStopTime = 10;
  std::int32_t FlashDownloadTime = 20;
  bool FlashPreview = true;

  ContentList Video;
  bool VideoRandom = false;
  std::int32_t VideoSize = 0;
  bool VideoMute = false;
  std::int32_t VideoDownloadTime = 20;
  bool VideoShowStatus = true;
  bool VideoPreview = false;

  ContentList Web;
  bool WebRandom = true;
  bool WebImage = true;
  bool WebSound = true;
  bool WebVideo = true;
  bool WebScript = true;
  bool WebActiveX = true;
  bool WebOffline = false;
  bool WebHideScrollBar = true;
  bool WebFlatBorder = true;
  bool WebStopPopup = true;
  std::int32_t WebInterval = 10;
  std::int32_t WebMaxInterval = 15;
  bool WebShowStatus = true;
  std::int32_t WebMonitors = 0;
  bool WebPreload = false;
  // The most memory, in MiB, a page's process may take before it is ended
  // (and its page loaded again in a fresh one).
  std::int32_t WebMemoryLimit = 1024;

  std::string ScrName = "Screensaver Setting";
  bool RandomPosition = false;
  std::string BuildName;
  std::string BuildAuthor;
  std::string BuildWebsite;
  std::string BuildEmail;
  std::string nagText;
  std::string IconFile;
  bool ImageEncrypt = false;
  bool HideQuorvelText = false;
  bool Build_NotCreateIcons = false;
  bool Build_DisableSetupPrompt = false;
  bool Build_AddPassword = false;
  bool Build_AddNagWindow = false;
  bool NoUserSetting = false;
  bool Back_Mode_UseColor = true;
  bool Back_Image_UseTiled = true;
  // A relative name is made absolute against the installation folder when
  // read; one holding a ':' (a drive letter, made on Windows) is kept as is.
  std::string Back_Image_Filename;
  // Defaults to the installation folder's "background/" when read.
  std::string Back_Image_Path;
  std::string Author;
  std::string Website;
  std::string ScrEmail;
  bool MediaPlayerMp3 = false;
};

}  // namespace websaver
