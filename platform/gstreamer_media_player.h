// The media player on GStreamer: a playbin that plays a file's audio on the
// default sound output, whatever its format, as far as the installed
// plugins can decode it. Open prerolls the file and fails when it cannot
// be played; notifications come from the main loop, where the pipeline's
// bus is watched.
#pragma once

#include <gst/gst.h>

#include <deque>
#include <memory>

#include "music/media_player.h"

namespace websaver {

class GStreamerMediaPlayer : public TMediaPlayer {
 public:
  GStreamerMediaPlayer() = default;
  ~GStreamerMediaPlayer() override;
  GStreamerMediaPlayer(const GStreamerMediaPlayer&) = delete;
  GStreamerMediaPlayer& operator=(const GStreamerMediaPlayer&) = delete;

  void Open() override;
  void Play() override;
  TMPModes Mode() override;
  void Stop() override;
  void Close() override;

 private:
  static gboolean OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
  static gboolean OnDeliverNotifications(gpointer self);
  // Ends the Play waiting for its notification, if any, with `value`; the
  // notification is delivered from the main loop.
  void EndPlay(TMPNotifyValues value);
  // Throws EMCIDeviceError with what the bus says went wrong, or `fallback`.
  [[noreturn]] void FailOpen(const char* fallback);

  GstElement* pipeline_ = nullptr;
  bool playing_ = false;
  bool at_end_ = false;
  // A Play has not had its notification yet.
  bool play_notify_pending_ = false;
  std::deque<TMPNotifyValues> notifications_;
  guint delivery_source_ = 0;
};

// Makes GStreamer media players; initialises GStreamer on first use.
class GStreamerMediaPlayers : public MediaPlayerFactory {
 public:
  std::unique_ptr<TMediaPlayer> CreateMediaPlayer() override;
};

}  // namespace websaver
