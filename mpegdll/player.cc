/*
 * Carries out each entry point on the module's one player by combining a Decoder, an optional
 * StreamSource and at most one Playback. Play stores its request so that Restart can ask for it
 * again. Start rewinds the decoder when it must, opens an output and hands both to a new Playback.
 * Each path that touches the decoder directly first goes through StopPlayback, which keeps the
 * position the thread reached. Positions are held in samples and turned to and from milliseconds
 * with the decoder's rate, so those helpers need an open decoder.
 */
#include "mpegdll/player.h"

#include <algorithm>
#include <limits>

#include "mpegdll/audio_output.h"

namespace websaver::mpegdll {

int Player::OpenFile(const char* file_name) {
  Close();
  int error = MPEGDLL_OK;
  decoder_ = Decoder::OpenFile(file_name, error);
  if (!decoder_) return error;
  layer_ = decoder_->Layer();
  return MPEGDLL_OK;
}

int Player::OpenStream(const StreamCallbacks& callbacks) {
  Close();
  // The source is made before the decoder, which reads through it. Resetting it on failure still
  // sends close-stream, because Open marks it opened before it checks for a read callback.
  source_ = std::make_unique<StreamSource>(callbacks);
  if (!source_->Open()) {
    source_.reset();
    return MPEGDLL_ERROR_INPUT;
  }
  int error = MPEGDLL_OK;
  decoder_ = Decoder::OpenStream(*source_, error);
  if (!decoder_) {
    source_.reset();
    return error;
  }
  layer_ = decoder_->Layer();
  return MPEGDLL_OK;
}

int Player::Close() {
  // The playback goes first, since its thread may still be using the decoder; the decoder goes
  // before the source it reads through.
  playback_.reset();
  decoder_.reset();
  source_.reset();
  paused_ = false;
  position_ = 0;
  played_ = false;
  last_play_ = PlayRequest();
  return MPEGDLL_OK;
}

int Player::Play(std::int32_t start_ms, std::int32_t end_ms, std::uint8_t* end_flag) {
  if (!IsOpen()) return MPEGDLL_ERROR_MODE;
  StopPlayback();
  // The length may be an estimate, so positions past it are left for the
  // stream's true end to cut short.
  PlayRequest request;
  // At 44100 Hz, a start_ms of 1500 gives sample 66150. An end_ms of 0 or less leaves the end at
  // -1, the stream's end. An end before the start is raised to it, which leaves an empty range.
  request.range.start = SamplesFor(std::max<std::int32_t>(start_ms, 0));
  if (end_ms > 0) request.range.end = std::max(SamplesFor(end_ms), request.range.start);
  request.end_flag = end_flag;
  last_play_ = request;
  played_ = true;
  return Start(request);
}

int Player::Restart() {
  // last_play_ only holds a real request after a Play; Close resets both it and played_.
  if (!IsOpen() || !played_) return MPEGDLL_ERROR_MODE;
  StopPlayback();
  return Start(last_play_);
}

int Player::Start(const PlayRequest& request) {
  if (int error = Rewind(request.range.start); error != MPEGDLL_OK) return error;
  std::unique_ptr<AudioOutput> output =
      AudioOutput::Open(device_, output_name_, decoder_->Rate(), decoder_->Channels());
  if (!output) return MPEGDLL_ERROR_OUTPUT;
  playback_ =
      std::make_unique<Playback>(*decoder_, std::move(output), request.range, request.end_flag, priority_level_);
  paused_ = false;
  return MPEGDLL_OK;
}

int Player::Rewind(std::int64_t sample) {
  // A seekable decoder is moved by the Playback itself, and one behind the target is decoded
  // forward by it. So only a non-seekable stream already past the target needs to start over.
  if (decoder_->Seekable() || sample >= decoder_->Tell()) return MPEGDLL_OK;
  if (!source_ || !source_->Restart()) return MPEGDLL_ERROR_NOT_SEEKABLE;
  decoder_.reset();
  int error = MPEGDLL_OK;
  decoder_ = Decoder::OpenStream(*source_, error);
  if (!decoder_) {
    // What the stream gives now cannot be played: it is no use kept open.
    Close();
    return error;
  }
  layer_ = decoder_->Layer();
  return MPEGDLL_OK;
}

int Player::Stop() {
  if (!playback_) return MPEGDLL_ERROR_MODE;
  StopPlayback();
  return MPEGDLL_OK;
}

void Player::StopPlayback() {
  if (playback_) {
    playback_->Stop();
    // Read after Stop so that it tells where the thread actually stopped.
    position_ = playback_->Position();
    playback_.reset();
  }
  paused_ = false;
}

int Player::Pause(bool resume) {
  // paused_ keeps a repeated Pause or resume from signalling the thread twice. Once the range has
  // ended, both fail.
  if (!playback_ || Ended()) return MPEGDLL_ERROR_MODE;
  if (resume && paused_) {
    playback_->Resume();
  } else if (!resume && !paused_) {
    playback_->Pause();
  }
  paused_ = !resume;
  return MPEGDLL_OK;
}

int Player::Seek(std::int32_t position_ms) {
  if (!IsOpen()) return MPEGDLL_ERROR_MODE;
  if (!decoder_->Seekable()) return MPEGDLL_ERROR_NOT_SEEKABLE;
  std::int64_t sample = SamplesFor(std::max<std::int32_t>(position_ms, 0));
  // A negative Length means the length is unknown, so no clamp is applied.
  if (decoder_->Length() >= 0) sample = std::min(sample, decoder_->Length());
  // A running playback takes the seek up on its own thread. Otherwise the decoder is the caller's
  // again, and it is sought right here.
  if (playback_ && !Ended()) {
    playback_->SeekTo(sample);
    return MPEGDLL_OK;
  }
  StopPlayback();
  if (int error = decoder_->SeekTo(sample); error != MPEGDLL_OK) return error;
  position_ = sample;
  return MPEGDLL_OK;
}

int Player::ResetPlayerMode() {
  if (!IsOpen()) return MPEGDLL_ERROR_MODE;
  // Drops a playback that has ended, so Mode answers opened again.
  if (Ended()) StopPlayback();
  return MPEGDLL_OK;
}

int Player::SetOutputDevice(int device, const char* output_name) {
  if (device == MPEGDLL_DEVICE_DEFAULT) {
    device_ = device;
    return MPEGDLL_OK;
  }
  if (device == MPEGDLL_DEVICE_WAV_FILE && output_name && *output_name) {
    device_ = device;
    output_name_ = output_name;
    return MPEGDLL_OK;
  }
  return MPEGDLL_ERROR_OUTPUT;
}

int Player::SetPriority(int level) {
  priority_level_ = level;
  if (playback_) playback_->SetPriority(level);
  return MPEGDLL_OK;
}

int Player::Mode() const {
  if (!IsOpen()) return MPEGDLL_MODE_CLOSED;
  if (!playback_) return MPEGDLL_MODE_OPENED;
  if (playback_->Ended()) return MPEGDLL_MODE_ENDED;
  return paused_ ? MPEGDLL_MODE_PAUSED : MPEGDLL_MODE_PLAYING;
}

std::int32_t Player::Frequency(int& error) const {
  error = IsOpen() ? MPEGDLL_OK : MPEGDLL_ERROR_MODE;
  return IsOpen() ? static_cast<std::int32_t>(decoder_->Rate()) : 0;
}

std::int32_t Player::Bitrate(int& error) const {
  error = IsOpen() ? MPEGDLL_OK : MPEGDLL_ERROR_MODE;
  if (!IsOpen()) return 0;
  return playback_ ? playback_->Bitrate() : decoder_->Bitrate();
}

std::int32_t Player::Layer(int& error) const {
  error = IsOpen() ? MPEGDLL_OK : MPEGDLL_ERROR_MODE;
  return IsOpen() ? layer_ : 0;
}

std::int32_t Player::CurrentPos(int& error) const {
  error = IsOpen() ? MPEGDLL_OK : MPEGDLL_ERROR_MODE;
  return IsOpen() ? MsFor(playback_ ? playback_->Position() : position_) : 0;
}

std::int32_t Player::Length(int& error) const {
  error = IsOpen() ? MPEGDLL_OK : MPEGDLL_ERROR_MODE;
  return IsOpen() ? MsFor(std::max<std::int64_t>(decoder_->Length(), 0)) : 0;
}

void Player::Reset() {
  Close();
  device_ = MPEGDLL_DEVICE_DEFAULT;
  output_name_.clear();
  priority_level_ = 0;
}

// Worked example: 1500 ms at 44100 Hz gives 1500 * 44100 / 1000 = 66150 samples. MsFor reverses
// it: 66150 * 1000 / 44100 = 1500.
std::int64_t Player::SamplesFor(std::int32_t ms) const { return std::int64_t{ms} * decoder_->Rate() / 1000; }

std::int32_t Player::MsFor(std::int64_t samples) const {
  const std::int64_t ms = samples * 1000 / decoder_->Rate();
  // Very long positions are clamped to the largest int32 rather than wrapping around.
  return static_cast<std::int32_t>(std::min<std::int64_t>(ms, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace websaver::mpegdll
