#include "platform/gstreamer_media_player.h"

#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace websaver {
namespace {

// How long Open waits for a file to be ready to play. Local files take
// milliseconds; this only bounds a file system that hangs.
constexpr GstClockTime kOpenTimeout = 10 * GST_SECOND;

// playbin's GstPlayFlags, which its headers do not export: audio only (a
// file's pictures and subtitles are not wanted), with its own volume.
constexpr guint kPlayAudio = 0x2;
constexpr guint kPlaySoftVolume = 0x10;

// What the sound output holds, and how much it is handed at a time, in
// microseconds. Sinks default to 10 ms at a time, which wakes the process a
// hundred times a second; background music needs no such short reaction.
constexpr gint64 kOutputBufferMicroseconds = 400000;
constexpr gint64 kOutputPeriodMicroseconds = 100000;

bool HasProperty(GstElement* element, const char* name) {
  return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

// Gives each audio sink that playbin makes (pulsesink, alsasink, ...) long
// periods.
void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer) {
  if (!GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK) || !HasProperty(element, "latency-time") ||
      !HasProperty(element, "buffer-time")) {
    return;
  }
  g_object_set(element, "buffer-time", kOutputBufferMicroseconds, "latency-time", kOutputPeriodMicroseconds, nullptr);
}

// Runs `change` on a thread of its own, which owns it and what it holds,
// and tells when it is done. Nobody joins the thread: a change held up in a
// device ends when the device lets go, or with the process.
template <typename Change>
std::shared_future<void> RunOnItsOwnThread(Change change) {
  auto task = std::make_shared<std::packaged_task<void()>>(std::move(change));
  std::shared_future<void> done = task->get_future().share();
  try {
    std::thread([task] { (*task)(); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: better late than never.
    (*task)();
  }
  return done;
}

}  // namespace

GStreamerMediaPlayer::BusWatch::BusWatch(GstElement* pipeline, GStreamerMediaPlayer* player)
    : bus_(gst_element_get_bus(pipeline)) {
  gst_bus_add_watch(bus_, &GStreamerMediaPlayer::OnBusMessage, player);
}

GStreamerMediaPlayer::BusWatch::~BusWatch() {
  gst_bus_remove_watch(bus_);
  gst_object_unref(bus_);
}

GStreamerMediaPlayer::~GStreamerMediaPlayer() {
  Close();
  if (delivery_source_ != 0) g_source_remove(delivery_source_);
}

void GStreamerMediaPlayer::Open() {
  Close();
  GError* error = nullptr;
  gchar* uri = gst_filename_to_uri(FileName().c_str(), &error);
  if (!uri) {
    const std::string message = error ? error->message : "not a file name";
    g_clear_error(&error);
    throw EMCIDeviceError(message);
  }
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  if (!playbin) {
    g_free(uri);
    throw EMCIDeviceError("GStreamer's playbin is not installed");
  }
  pipeline_.reset(GST_ELEMENT(gst_object_ref_sink(playbin)));
  g_object_set(pipeline_.get(), "uri", uri, "flags", kPlayAudio | kPlaySoftVolume, nullptr);
  g_free(uri);
  g_signal_connect(pipeline_.get(), "deep-element-added", G_CALLBACK(OnElementAdded), nullptr);

  if (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
    FailOpen("cannot be opened");
  }
  GstState state = GST_STATE_NULL;
  if (gst_element_get_state(pipeline_.get(), &state, nullptr, kOpenTimeout) != GST_STATE_CHANGE_SUCCESS ||
      state != GST_STATE_PAUSED) {
    FailOpen("cannot be played");
  }
  gint audio_streams = 0;
  g_object_get(pipeline_.get(), "n-audio", &audio_streams, nullptr);
  if (audio_streams < 1) FailOpen("holds no sound");

  bus_watch_ = std::make_unique<BusWatch>(pipeline_.get(), this);
  output_let_go_ = false;
}

void GStreamerMediaPlayer::FailOpen(const char* fallback) {
  std::string message = fallback;
  GstBus* bus = gst_element_get_bus(pipeline_.get());
  if (GstMessage* failure = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
    GError* error = nullptr;
    gst_message_parse_error(failure, &error, nullptr);
    if (error) message = error->message;
    g_clear_error(&error);
    gst_message_unref(failure);
  }
  gst_object_unref(bus);
  Close();
  throw EMCIDeviceError(FileName() + ": " + message);
}

void GStreamerMediaPlayer::Play() {
  if (!pipeline_) throw EMCIDeviceError("no file is open");
  if (!Settled()) throw EMCIDeviceError(FileName() + ": the sound output does not respond");
  EndPlay(TMPNotifyValues::nvSuperseded);
  // From NULL, where the last play's end left it, the pipeline starts over.
  output_let_go_ = false;
  if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    throw EMCIDeviceError(FileName() + ": cannot be played");
  }
  playing_ = true;
  play_notify_pending_ = true;
}

TMPModes GStreamerMediaPlayer::Mode() {
  if (!pipeline_) return TMPModes::mpNotReady;
  return playing_ ? TMPModes::mpPlaying : TMPModes::mpStopped;
}

void GStreamerMediaPlayer::Stop() {
  if (!pipeline_) return;
  EndPlay(TMPNotifyValues::nvAborted);
  // A pipeline that let its output go needs no pause, and a pause still on
  // its way no second one.
  if (output_let_go_ || !Settled()) return;
  ElementPtr pipeline(GST_ELEMENT(gst_object_ref(pipeline_.get())));
  state_change_ = RunOnItsOwnThread([pipeline = std::move(pipeline)] {
    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    gst_element_get_state(pipeline.get(), nullptr, nullptr, kOpenTimeout);
  });
  state_change_.wait_for(kSettleDeadline);
}

void GStreamerMediaPlayer::Close() {
  if (!pipeline_) return;
  EndPlay(TMPNotifyValues::nvAborted);
  bus_watch_.reset();
  // A pipeline whose pause is still held up closes no sooner.
  const bool settled = Settled();
  state_change_ = {};
  std::shared_future<void> closed = RunOnItsOwnThread([pipeline = std::move(pipeline_)]() mutable {
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    pipeline.reset();
  });
  if (settled) closed.wait_for(kSettleDeadline);
}

void GStreamerMediaPlayer::LetTheOutputGo() {
  if (output_let_go_ || !Settled()) return;
  output_let_go_ = true;
  ElementPtr pipeline(GST_ELEMENT(gst_object_ref(pipeline_.get())));
  state_change_ =
      RunOnItsOwnThread([pipeline = std::move(pipeline)] { gst_element_set_state(pipeline.get(), GST_STATE_NULL); });
}

bool GStreamerMediaPlayer::Settled() const {
  return !state_change_.valid() || state_change_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void GStreamerMediaPlayer::EndPlay(TMPNotifyValues value) {
  playing_ = false;
  if (!play_notify_pending_) return;
  play_notify_pending_ = false;
  notifications_.push_back(value);
  if (delivery_source_ == 0) delivery_source_ = g_idle_add(&GStreamerMediaPlayer::OnDeliverNotifications, this);
}

gboolean GStreamerMediaPlayer::OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
  auto* self = static_cast<GStreamerMediaPlayer*>(data);
  try {
    switch (GST_MESSAGE_TYPE(message)) {
      case GST_MESSAGE_EOS:
        self->EndPlay(TMPNotifyValues::nvSuccessful);
        self->LetTheOutputGo();
        break;
      case GST_MESSAGE_ERROR:
        // A file that breaks off while playing ends as a failed play.
        self->EndPlay(TMPNotifyValues::nvFailure);
        self->LetTheOutputGo();
        break;
      default:
        break;
    }
  } catch (...) {
    // Out of memory for a notification: it is lost, the loop goes on.
  }
  return G_SOURCE_CONTINUE;
}

gboolean GStreamerMediaPlayer::OnDeliverNotifications(gpointer data) {
  auto* self = static_cast<GStreamerMediaPlayer*>(data);
  self->delivery_source_ = 0;
  // One at a time: a handler may play again, which may queue another.
  while (!self->notifications_.empty()) {
    const TMPNotifyValues value = self->notifications_.front();
    self->notifications_.pop_front();
    try {
      if (self->OnNotify) self->OnNotify(*self, value);
    } catch (...) {
      // The owner's handler failed; the next notification still goes out.
    }
  }
  return G_SOURCE_REMOVE;
}

std::unique_ptr<TMediaPlayer> GStreamerMediaPlayers::CreateMediaPlayer() {
  // Without GStreamer every Open fails, which ends the music quietly.
  gst_init_check(nullptr, nullptr, nullptr);
  return std::make_unique<GStreamerMediaPlayer>();
}

}  // namespace websaver
