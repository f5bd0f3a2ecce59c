// TMPEGPlayer: plays one MPEG audio stream at a time through the decoder
// module, from a file (StreamName) or from a stream its user supplies
// through the six stream events (FromStream).
//
// It keeps its own view of the player's state (opened, playing, paused),
// checks the module's last error after every call and raises TMPEGError for
// it, and runs a timer on the main thread that reports the position
// (OnPosUpdate) and notices the end of play (OnPlayEnd). The module plays on
// a thread of its own; the one thing it shares with the player is the end
// flag PlayEnded, read and written atomically on both sides.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/repeating_timer.h"
#include "music/mpeg_error.h"
#include "music/mpeg_module.h"

namespace websaver {

enum class TPlayPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };
enum class TOutputDevice { wavemapper, pcmfile };

class TMPEGPlayer {
 public:
  using TOpenStreamEvent = std::function<void(bool& Nonseekable, void*& Context)>;
  using TCloseStreamEvent = std::function<void(void* Context)>;
  using TRestartStreamEvent = std::function<void(void* Context, bool& res)>;
  using TReadStreamEvent = std::function<void(void* Context, void* read_buffer, std::int32_t nNumberOfBytesToRead,
                                              std::int32_t& nNumberOfBytesRead, bool& res)>;
  using TSeekStreamEvent =
      std::function<void(void* Context, std::int32_t numbytes, std::int32_t MoveMethod, std::int32_t& res)>;
  using TGetStreamSizeEvent = std::function<void(void* Context, std::int32_t& res)>;
  using TPosUpdateEvent = std::function<void(std::int32_t Pos, std::int32_t Len)>;
  using TNotifyEvent = std::function<void(TMPEGPlayer& Sender)>;

  // Modules are found and bound by `loader`; PosTimer comes from `timers`.
  // Both must outlive the player.
  TMPEGPlayer(MpegModuleLoader& loader, TimerFactory& timers);
  // Closes a stream still open in the module, so that it never writes the
  // end flag after the player is gone. The module stays loaded.
  ~TMPEGPlayer();
  TMPEGPlayer(const TMPEGPlayer&) = delete;
  TMPEGPlayer& operator=(const TMPEGPlayer&) = delete;

  // Loads and binds "mpegdll.so" from PathToDLL (empty: the program's own
  // folder, then the system's search), initialises it and makes PosTimer.
  void LoadDLL();
  void Open();
  void Play();
  void SetPaused(bool value);
  void Stop();
  void Restart();
  void Close();
  std::int32_t GetPlayerMode();
  std::int32_t GetCurrentPos();
  std::int32_t GetLength();
  // PosTimer's tick; may also be called directly.
  void TimerTick();

  // Properties.
  bool Seekable() const { return Seekable_; }
  void SetSeekable(bool value) { Seekable_ = value; }
  bool FromStream() const { return FromStream_; }
  void SetFromStream(bool value) { FromStream_ = value; }
  TPlayPriority PlayerPriority() const;
  void SetPlayerPriority(TPlayPriority value);
  bool UseTimer() const { return UseTimer_; }
  void SetUseTimer(bool value) { UseTimer_ = value; }
  std::int32_t TimerFreq() const { return TimerFreq_; }
  void SetTimerFreq(std::int32_t value);
  bool AutoPlay() const { return AutoPlay_; }
  void SetAutoPlay(bool value) { AutoPlay_ = value; }
  const std::string& StreamName() const { return StreamName_; }
  void SetStreamName(const std::string& value);
  TOutputDevice OutputDevice() const { return DeviceCode != 0 ? TOutputDevice::pcmfile : TOutputDevice::wavemapper; }
  void SetOutputDevice(TOutputDevice value);
  const std::string& OutFilename() const { return OutFilename_; }
  void SetOutFilename(const std::string& value) { OutFilename_ = value; }
  const std::string& PathToDLL() const { return PathToDLL_; }
  void SetPathToDLL(const std::string& value) { PathToDLL_ = value; }
  std::int32_t StartPos() const { return StartPos_; }
  void SetStartPos(std::int32_t value) { StartPos_ = value; }
  std::int32_t EndPos() const { return EndPos_; }
  void SetEndPos(std::int32_t value) { EndPos_ = value; }
  std::int32_t PlayedXTimes() const { return PlayedXTimes_; }

  TOpenStreamEvent OnOpenStream;
  TCloseStreamEvent OnCloseStream;
  TRestartStreamEvent OnRestartStream;
  TGetStreamSizeEvent OnGetStreamSize;
  TSeekStreamEvent OnSeekStream;
  TReadStreamEvent OnReadStream;
  TPosUpdateEvent OnPosUpdate;
  TNotifyEvent OnPlayEnd;

  // State, for the player's user and its tests.
  bool LibraryLoaded() const { return Library != nullptr; }
  bool Opened() const { return Opened_; }
  bool Playing() const { return Playing_; }
  bool Paused() const { return Paused_; }
  bool PlayEndedSet() const;
  std::int32_t StreamLength() const { return StreamLength_; }
  std::int32_t LastErrorCode() const { return LastErrorCode_; }
  std::int32_t PriorityValue() const { return PriorityValue_; }

 private:
  void RequireLibrary() const;
  std::int32_t QueryLastError();
  // Reads the module's last error and raises it when it tells a failure.
  void CheckError();
  void StartTimer();
  void SetPlayEnded(std::uint8_t value);

  // The stream callbacks the module is given; `user` is the player.
  static void OpenStreamProc(void* user, std::uint8_t* nonseekable, void** context);
  static void CloseStreamProc(void* user, void* context);
  static void RestartStreamProc(void* user, void* context, std::uint8_t* result);
  static void ReadStreamProc(void* user, void* context, void* buffer, std::int32_t bytes_to_read,
                             std::int32_t* bytes_read, std::uint8_t* result);
  static void SeekStreamProc(void* user, void* context, std::int32_t bytes, std::int32_t move_method,
                             std::int32_t* result);
  static void GetStreamSizeProc(void* user, void* context, std::int32_t* result);

  MpegModuleLoader& loader_;
  TimerFactory& timers_;
  std::unique_ptr<MpegModule> Library;
  std::string PathToDLL_;
  std::string StreamName_;
  std::string OutFilename_;
  std::int32_t DeviceCode = 0;
  std::int32_t StartPos_ = 0;
  std::int32_t EndPos_ = 0;
  bool Opened_ = false;
  bool Playing_ = false;
  bool Paused_ = false;
  // Written by the module's thread: only through atomic access (hence
  // mutable: an atomic read is a write as far as the language knows).
  mutable std::uint8_t PlayEnded = 0;
  bool AutoPlay_ = false;
  std::int32_t PriorityValue_ = 0;
  bool Seekable_ = false;
  bool FromStream_ = false;
  bool UseTimer_ = false;
  std::int32_t TimerFreq_ = 0;
  std::int32_t PlayedXTimes_ = 0;
  std::unique_ptr<RepeatingTimer> PosTimer;
  std::uint32_t pos_timer_interval_ = 0;
  std::int32_t StreamLength_ = 0;
  std::int32_t LastErrorCode_ = 0;
};

}  // namespace websaver
