// What the show asks of its browser, as the two flag words an embedded
// browser host hands over: the download-control value (what a page may load
// and run) and the host's user-interface flags, plus the offline switch.
// The values are computed exactly; platform/webkit_browser.cc maps them onto
// the engine.
#pragma once

#include <cstdint>

#include "settings/saver_setting.h"

namespace websaver {

// Download-control flags.
inline constexpr std::uint32_t DLCTL_DLIMAGES = 0x00000010;
inline constexpr std::uint32_t DLCTL_VIDEOS = 0x00000020;
inline constexpr std::uint32_t DLCTL_BGSOUNDS = 0x00000040;
inline constexpr std::uint32_t DLCTL_NO_SCRIPTS = 0x00000080;
inline constexpr std::uint32_t DLCTL_NO_JAVA = 0x00000100;
inline constexpr std::uint32_t DLCTL_NO_RUNACTIVEXCTLS = 0x00000200;
inline constexpr std::uint32_t DLCTL_NO_DLACTIVEXCTLS = 0x00000400;
inline constexpr std::uint32_t DLCTL_FORCEOFFLINE = 0x10000000;
inline constexpr std::uint32_t DLCTL_SILENT = 0x40000000;
inline constexpr std::uint32_t DLCTL_OFFLINE = 0x80000000;

// Host user-interface flags.
inline constexpr std::uint32_t DOCHOSTUIFLAG_NO3DBORDER = 0x00000004;
inline constexpr std::uint32_t DOCHOSTUIFLAG_SCROLL_NO = 0x00000008;

struct BrowserOptions {
  // What a newly made browser starts with: images, videos, background sounds.
  std::uint32_t DownloadOptions = DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS;
  std::uint32_t UserInterfaceOptions = 0;
  bool Offline = false;

  friend bool operator==(const BrowserOptions&, const BrowserOptions&) = default;
};

// `options` changed by the Web* settings of `setting`; flags no setting
// governs keep their value. Silent is always added.
BrowserOptions ApplyBrowserOptions(BrowserOptions options, const TSaverSetting& setting);

}  // namespace websaver
