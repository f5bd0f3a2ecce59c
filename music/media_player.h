// The media player that plays every track the MPEG player does not: it
// opens a file by name, chooses how to decode it from what the file holds,
// and tells its owner when playback is over. The real one is GStreamer's
// (platform/gstreamer_media_player.h); tests use fakes.
//
// Threads: every call comes from the main thread, and none holds it up for
// long whatever the file or the sound output is doing.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace websaver {

// Why a notification came.
enum class TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

// A file the player refuses or a device that fails.
class EMCIDeviceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TMediaPlayer {
 public:
  using TMPNotifyEvent = std::function<void(TMediaPlayer& Sender, TMPNotifyValues value)>;

  virtual ~TMediaPlayer() = default;

  const std::string& FileName() const { return FileName_; }
  void SetFileName(const std::string& value) { FileName_ = value; }

  // Opens FileName and waits until it is ready to play, but never long: an
  // implementation may return while the file is still opening (a sound
  // output that does not answer, a file that is slow to read), after at
  // most about 250 ms. Throws EMCIDeviceError when it finds, before it
  // returns, that the file cannot be played. While the file is still
  // opening, Play, Stop and Close may be called as on an open file; a
  // failure found later ends the Play asked for meanwhile with nvFailure,
  // and closes the file.
  virtual void Open() = 0;
  // Starts playback, or, while the file is still opening, once it is
  // ready; OnNotify comes once for it, when it completes, fails, is stopped
  // or is superseded by another Play.
  virtual void Play() = 0;
  // mpPlaying from a Play (also while the file is still opening) until the
  // play ends; mpNotReady when no file is open or opening.
  virtual TMPModes Mode() = 0;
  // Stops playback and waits for it, at most about 200 ms; asks for no
  // notification of its own.
  virtual void Stop() = 0;
  // Closes the file, if one is open or opening, and waits for it, at most
  // about 200 ms; asks for no notification of its own.
  virtual void Close() = 0;

  // Called on the main thread, never from inside the player's own calls.
  TMPNotifyEvent OnNotify;

 private:
  std::string FileName_;
};

class MediaPlayerFactory {
 public:
  virtual ~MediaPlayerFactory() = default;
  virtual std::unique_ptr<TMediaPlayer> CreateMediaPlayer() = 0;
};

}  // namespace websaver
