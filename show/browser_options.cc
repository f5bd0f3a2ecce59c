/*
 * Sets or clears each download-control and user-interface flag that a Web* setting governs, and
 * leaves every other bit as it came. Because each governed flag depends only on the setting,
 * applying the settings twice gives the same values.
 */
#include "show/browser_options.h"

namespace websaver {
namespace {

// The result bit follows `on` alone, whatever it was before. This is what makes a second
// ApplyBrowserOptions a no-op.
void SetFlag(std::uint32_t& flags, std::uint32_t flag, bool on) {
  if (on) {
    flags |= flag;
  } else {
    flags &= ~flag;
  }
}

}  // namespace

BrowserOptions ApplyBrowserOptions(BrowserOptions options, const TSaverSetting& setting) {
  std::uint32_t& download = options.DownloadOptions;
  SetFlag(download, DLCTL_SILENT, true);
  SetFlag(download, DLCTL_DLIMAGES, setting.WebImage);
  SetFlag(download, DLCTL_BGSOUNDS, setting.WebSound);
  SetFlag(download, DLCTL_VIDEOS, setting.WebVideo);
  // WebScript governs both scripts and Java. Likewise, WebActiveX governs both running and
  // downloading controls, and WebOffline governs both offline flags.
  SetFlag(download, DLCTL_NO_SCRIPTS, !setting.WebScript);
  SetFlag(download, DLCTL_NO_JAVA, !setting.WebScript);
  SetFlag(download, DLCTL_NO_RUNACTIVEXCTLS, !setting.WebActiveX);
  SetFlag(download, DLCTL_NO_DLACTIVEXCTLS, !setting.WebActiveX);
  SetFlag(download, DLCTL_FORCEOFFLINE, setting.WebOffline);
  SetFlag(download, DLCTL_OFFLINE, setting.WebOffline);
  options.Offline = setting.WebOffline;
  SetFlag(options.UserInterfaceOptions, DOCHOSTUIFLAG_SCROLL_NO, setting.WebHideScrollBar);
  SetFlag(options.UserInterfaceOptions, DOCHOSTUIFLAG_NO3DBORDER, setting.WebFlatBorder);
  return options;
}

}  // namespace websaver
