// The media player on GStreamer: a playbin that plays a file's audio on the
// default sound output, whatever its format, as far as the installed
// plugins can decode it. Open prerolls the file and fails when it cannot
// be played; notifications come from the main loop, where the pipeline's
// bus is watched. A play that ends, at the file's end or on an error, lets
// the sound output go (the pipeline goes down to NULL); Play then opens the
// file again as Open does and starts it from its beginning.
//
// Threads: every call comes from the main thread, and notifications arrive
// there. No call waits on the main thread for the sound output or the file
// for long:
// - Open hands the preroll to a thread of its own and waits for it at most
//   kOpenWait. A file ready by then opens as it always did, and one found
//   unplayable by then makes Open throw. Otherwise Open returns with the
//   player still opening (Mode says mpStopped, or mpPlaying once Play was
//   asked): a sound output that never answers (a hung sound server) holds
//   the preroll up for as long as it likes. The thread reports to the main
//   loop when it is done; a Play asked for meanwhile starts then, and a
//   failure found then ends that Play with nvFailure and closes the file.
//   Stop while opening only cancels the Play; Close and destruction while
//   opening give the preroll up without waiting for it.
// - Stop and Close hand the pipeline's state change to a thread of its own
//   and wait for it at most kSettleDeadline: a sound output that takes no
//   samples (an ALSA device whose write blocks, a hung sound server) keeps
//   its sink, and with it any state change, from returning; letting the
//   output go at the end of a play runs on such a thread too.
// A pipeline held up so is given up: the thread keeps it, takes it down
// whenever the sink lets go (maybe never), never calls into the player
// again, and does not keep the process from exiting. While a paused
// pipeline has not settled, Play refuses it; Close then waits no more.
#pragma once

#include <gst/gst.h>

#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <string>

#include "music/media_player.h"

namespace websaver {

class GStreamerMediaPlayer : public TMediaPlayer {
 public:
  // How long Open waits for the file to be ready to play.
  static constexpr std::chrono::milliseconds kOpenWait{250};
  // How long Stop and Close wait for the pipeline to settle.
  static constexpr std::chrono::milliseconds kSettleDeadline{200};

  GStreamerMediaPlayer() = default;
  ~GStreamerMediaPlayer() override;
  GStreamerMediaPlayer(const GStreamerMediaPlayer&) = delete;
  GStreamerMediaPlayer& operator=(const GStreamerMediaPlayer&) = delete;

  void Open() override;
  // Throws EMCIDeviceError when nothing is open or the last state change
  // has not settled. While the file is still opening, the play starts once
  // it is ready.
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

  // A preroll on its thread. `player` is read and cleared on the main thread
  // only: the player stops waiting for the preroll by clearing it.
  // `failure` is written by the thread before it is done: why the file
  // cannot be played, empty when it is ready.
  struct Opening {
    GStreamerMediaPlayer* player;
    std::string failure;
  };

  static gboolean OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
  // The main loop's report that a preroll is done.
  static gboolean OnOpened(gpointer opening);
  static gboolean OnDeliverNotifications(gpointer self);
  // Ends the Play waiting for its notification, if any, with `value`; the
  // notification is delivered from the main loop.
  void EndPlay(TMPNotifyValues value);
  // Prerolls the pipeline on a thread, into opening_.
  void StartOpening();
  // Takes the outcome of the preroll, which is done: answers why the file
  // cannot be played, or watches the bus and answers empty.
  std::string Opened();
  // Whether the last state change handed to a thread has finished.
  bool Settled() const;
  // Takes the pipeline down to NULL on a thread, without waiting: the play
  // is over, and the sound output is not needed until the next.
  void LetTheOutputGo();

  ElementPtr pipeline_;
  std::unique_ptr<BusWatch> bus_watch_;
  // The preroll under way; none when the file is ready or closed.
  std::shared_ptr<Opening> opening_;
  // The last state change handed to a thread (the preroll, Stop's pause, or
  // the output let go).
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
