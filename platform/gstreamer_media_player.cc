#include "platform/gstreamer_media_player.h"

#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace websaver {
namespace {

// How long Stop's thread waits for the pause to complete.
constexpr GstClockTime kPauseTimeout = 10 * GST_SECOND;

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

// What the bus says went wrong, or `fallback`.
std::string FailureOnTheBus(GstElement* pipeline, const char* fallback) {
  std::string message = fallback;
  GstBus* bus = gst_element_get_bus(pipeline);
  if (GstMessage* failure = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
    GError* error = nullptr;
    gst_message_parse_error(failure, &error, nullptr);
    if (error) message = error->message;
    g_clear_error(&error);
    gst_message_unref(failure);
  }
  gst_object_unref(bus);
  return message;
}

// Takes the pipeline to PAUSED, where it is ready to play; answers why it
// cannot be played, or empty. Runs on a thread of its own, so it waits for
// the preroll as long as it takes: an error ends it at once, and a sound
// output that never answers holds up nobody but this thread.
std::string Preroll(GstElement* pipeline) {
  if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
    return FailureOnTheBus(pipeline, "cannot be opened");
  }
  GstState state = GST_STATE_NULL;
  if (gst_element_get_state(pipeline, &state, nullptr, GST_CLOCK_TIME_NONE) != GST_STATE_CHANGE_SUCCESS ||
      state != GST_STATE_PAUSED) {
    return FailureOnTheBus(pipeline, "cannot be played");
  }
  gint audio_streams = 0;
  g_object_get(pipeline, "n-audio", &audio_streams, nullptr);
  if (audio_streams < 1) return FailureOnTheBus(pipeline, "holds no sound");
  return {};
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

  StartOpening();
  if (state_change_.wait_for(kOpenWait) != std::future_status::ready) return;
  if (const std::string failure = Opened(); !failure.empty()) {
    Close();
    throw EMCIDeviceError(FileName() + ": " + failure);
  }
}

void GStreamerMediaPlayer::StartOpening() {
  bus_watch_.reset();
  opening_ = std::make_shared<Opening>(Opening{this, {}});
  ElementPtr pipeline(GST_ELEMENT(gst_object_ref(pipeline_.get())));
  state_change_ = RunOnItsOwnThread([opening = opening_, pipeline = std::move(pipeline)] {
    opening->failure = Preroll(pipeline.get());
    g_idle_add_full(G_PRIORITY_DEFAULT, &GStreamerMediaPlayer::OnOpened, new std::shared_ptr<Opening>(opening),
                    [](gpointer data) { delete static_cast<std::shared_ptr<Opening>*>(data); });
  });
}

std::string GStreamerMediaPlayer::Opened() {
  std::string failure = std::move(opening_->failure);
  opening_->player = nullptr;
  opening_.reset();
  // Its thread may not have returned yet, but has nothing left to change.
  state_change_ = {};
  if (failure.empty()) {
    bus_watch_ = std::make_unique<BusWatch>(pipeline_.get(), this);
    output_let_go_ = false;
  }
  return failure;
}

gboolean GStreamerMediaPlayer::OnOpened(gpointer data) {
  const Opening& opening = **static_cast<std::shared_ptr<Opening>*>(data);
  // Closed, gone, or taken by Open itself.
  if (!opening.player) return G_SOURCE_REMOVE;
  GStreamerMediaPlayer& self = *opening.player;
  try {
    std::string failure = self.Opened();
    if (failure.empty() && self.playing_ &&
        gst_element_set_state(self.pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      failure = "cannot be played";
    }
    if (!failure.empty()) {
      self.EndPlay(TMPNotifyValues::nvFailure);
      self.Close();
    }
  } catch (...) {
    // Out of memory for the bus watch or a notification: the play is lost,
    // the loop goes on.
  }
  return G_SOURCE_REMOVE;
}

void GStreamerMediaPlayer::Play() {
  if (!pipeline_) throw EMCIDeviceError("no file is open");
  if (!opening_ && !Settled()) throw EMCIDeviceError(FileName() + ": the sound output does not respond");
  EndPlay(TMPNotifyValues::nvSuperseded);
  // From NULL, where the last play's end left it, the pipeline is opened
  // again, which may take as long as the first time.
  if (output_let_go_ && !opening_) StartOpening();
  // A file still opening starts playing once it is ready.
  if (!opening_ && gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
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
    gst_element_get_state(pipeline.get(), nullptr, nullptr, kPauseTimeout);
  });
  state_change_.wait_for(kSettleDeadline);
}

void GStreamerMediaPlayer::Close() {
  if (!pipeline_) return;
  EndPlay(TMPNotifyValues::nvAborted);
  if (opening_) {
    opening_->player = nullptr;
    opening_.reset();
  }
  bus_watch_.reset();
  // A pipeline whose preroll or pause is still held up closes no sooner.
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
