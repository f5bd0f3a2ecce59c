// The media player on GStreamer: a playbin that plays a file's audio on the
// default sound output, whatever its format, as far as the installed
// plugins can decode it. Open prerolls the file and fails when it cannot
// be played; notifications come from the main loop, where the pipeline's
// bus is watched. A play that ends, at the file's end or on an error, lets
// the sound output go (the pipeline goes down to NULL); Play then starts the
// file again from its beginning.
//
// Threads: every call comes from the main thread, and notifications arrive
// there. Stop and Close hand the pipeline's state change to a thread of its
// own and wait for it at most kSettleDeadline: a sound output that takes no
// samples (an ALSA device whose write blocks, a hung sound server) keeps its
// sink, and with it any state change, from returning; letting the output go
// at the end of a play runs on such a thread too. Such a pipeline is
// given up: the thread keeps it, takes it down whenever the sink lets go
// (maybe never), and does not keep the process from exiting. While a
// paused pipeline has not settled, Play refuses it; Close then waits no
// more.
#pragma once

#include <gst/gst.h>

#include <chrono>
#include <deque>
#include <future>
#include <memory>

#include "music/media_player.h"

namespace websaver {

class GStreamerMediaPlayer : public TMediaPlayer {
 public:
  // How long Stop and Close wait for the pipeline to settle.
  static constexpr std::chrono::milliseconds kSettleDeadline{200};

  GStreamerMediaPlayer() = default;
  ~GStreamerMediaPlayer() override;
  GStreamerMediaPlayer(const GStreamerMediaPlayer&) = delete;
  GStreamerMediaPlayer& operator=(const GStreamerMediaPlayer&) = delete;

  void Open() override;
  // Throws EMCIDeviceError when nothing is open or the last state change
  // has not settled.
  void Play() override;
  TMPModes Mode() override;
  void Stop() override;
  void Close() override;

 private:
  struct ObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
  };
  using ElementPtr = std::unique_ptr<GstElement, ObjectUnref>;

  // The bus watch of an open pipeline; removed when this goes, so that no
  // bus message reaches a player that is closed or gone.
  class BusWatch {
   public:
    BusWatch(GstElement* pipeline, GStreamerMediaPlayer* player);
    ~BusWatch();
    BusWatch(const BusWatch&) = delete;
    BusWatch& operator=(const BusWatch&) = delete;

   private:
    GstBus* bus_;
  };

  static gboolean OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
  static gboolean OnDeliverNotifications(gpointer self);
  // Ends the Play waiting for its notification, if any, with `value`; the
  // notification is delivered from the main loop.
  void EndPlay(TMPNotifyValues value);
  // Throws EMCIDeviceError with what the bus says went wrong, or `fallback`.
  [[noreturn]] void FailOpen(const char* fallback);
  // Whether the last state change handed to a thread has finished.
  bool Settled() const;
  // Takes the pipeline down to NULL on a thread, without waiting: the play
  // is over, and the sound output is not needed until the next.
  void LetTheOutputGo();

  ElementPtr pipeline_;
  std::unique_ptr<BusWatch> bus_watch_;
  // The last state change handed to a thread (Stop's pause, or the output
  // let go).
  std::shared_future<void> state_change_;
  bool playing_ = false;
  // The play ended and the pipeline went down to NULL.
  bool output_let_go_ = false;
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
