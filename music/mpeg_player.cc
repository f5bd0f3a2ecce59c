/*
 * Drives the decoder module for TMPEGPlayer. LoadDLL binds and initialises the module. Open hands
 * it either a file name or the six static stream procs, with the player as user value. Play starts
 * the module on the first play and restarts it after that. Each module call is followed by
 * CheckError, which throws for a positive last error. PosTimer ticks poll the position and the end
 * flag that the module sets from its thread.
 */
#include "music/mpeg_player.h"

#include <atomic>
#include <utility>

namespace websaver {
namespace {

constexpr char kModuleFileName[] = "mpegdll.so";
// The longest names the module is given, as its buffers held them, without
// the terminating zero. Longer names are refused, never cut.
constexpr std::size_t kMaxStreamNameLength = 511;
constexpr std::size_t kMaxOutFilenameLength = 259;

struct PriorityLevel {
  TPlayPriority priority;
  std::int32_t value;
};
constexpr PriorityLevel kPriorityLevels[] = {
    {TPlayPriority::Idle, -15},        {TPlayPriority::Lowest, -2},     {TPlayPriority::BelowNormal, -1},
    {TPlayPriority::Normal, 0},        {TPlayPriority::AboveNormal, 1}, {TPlayPriority::Highest, 2},
    {TPlayPriority::TimeCritical, 15},
};

// A name the module can take whole: no longer than its buffer, and no zero
// byte that would end it early.
bool FitsModuleBuffer(const std::string& name, std::size_t max_length) {
  // c_str would end a name at an embedded zero byte, so the module would get a different name.
  return name.size() <= max_length && name.find('\0') == std::string::npos;
}

TMPEGPlayer& PlayerOf(void* user) { return *static_cast<TMPEGPlayer*>(user); }

}  // namespace

TMPEGPlayer::TMPEGPlayer(MpegModuleLoader& loader, TimerFactory& timers) : loader_(loader), timers_(timers) {
  SetPlayEnded(0);
  Playing_ = false;
}

// Calls the module directly, because Close() checks the error and could throw from a destructor.
TMPEGPlayer::~TMPEGPlayer() {
  if (Library && Opened_) Library->Close();
}

void TMPEGPlayer::LoadDLL() {
  std::string path = PathToDLL_;
  // "/opt/x" becomes "/opt/x/mpegdll.so"; an empty path leaves the bare name for the loader's
  // search.
  if (!path.empty() && path.back() != '/') path += '/';
  path += kModuleFileName;
  MpegModuleLoader::Failure failure = MpegModuleLoader::Failure::kNone;
  std::unique_ptr<MpegModule> module = loader_.Load(path, failure);
  if (!module) {
    if (failure == MpegModuleLoader::Failure::kMissingEntryPoint) throw MPEGErrorFor(kMpegNotLoaded);
    throw TMPEGError("Can't load MPEG library", kMpegNotLoaded);
  }
  if (!module->Init()) {
    LastErrorCode_ = module->LastError();
    // An Init failure without a positive error code is still raised, as code 0.
    throw MPEGErrorFor(LastErrorCode_ > 0 ? LastErrorCode_ : kMpegNotLoaded);
  }
  // Library is set only after Init succeeds, so a failed load leaves any earlier module bound.
  Library = std::move(module);
  // PosTimer is always made, but its interval is 0 when the timer is off or TimerFreq is not
  // positive, and StartTimer then never starts it. Later TimerFreq changes do not reach it.
  pos_timer_interval_ = UseTimer_ && TimerFreq_ > 0 ? static_cast<std::uint32_t>(TimerFreq_) : 0;
  PosTimer = timers_.MakeTimer(pos_timer_interval_, [this] { TimerTick(); });
  StreamLength_ = 0;
}

void TMPEGPlayer::RequireLibrary() const {
  if (!Library) throw MPEGErrorFor(kMpegNotLoaded);
}

std::int32_t TMPEGPlayer::QueryLastError() { return Library ? Library->LastError() : 0; }

void TMPEGPlayer::CheckError() {
  LastErrorCode_ = QueryLastError();
  if (LastErrorCode_ > 0) throw MPEGErrorFor(LastErrorCode_);
}

void TMPEGPlayer::Open() {
  RequireLibrary();
  if (Opened_) Close();
  // Opened_ stays false if the module's open fails and CheckError throws.
  Opened_ = false;
  if (FromStream_) {
    const MpegStreamCallbacks callbacks{
        OpenStreamProc, CloseStreamProc, RestartStreamProc, ReadStreamProc, SeekStreamProc, GetStreamSizeProc, this};
    Library->Open(nullptr, &callbacks);
  } else {
    if (StreamName_.empty()) throw TMPEGError("Can't play non-specified stream", kMpegNoStreamName);
    if (!FitsModuleBuffer(StreamName_, kMaxStreamNameLength)) throw MPEGErrorFor(kMpegInputStreamError);
    Library->Open(StreamName_.c_str(), nullptr);
  }
  CheckError();
  Opened_ = true;
  // 1 marks a fresh open: Play starts the module once, and from 2 on it restarts instead.
  PlayedXTimes_ = 1;
  // Cached for TimerTick, which never asks the module for the length.
  StreamLength_ = GetLength();
  if (AutoPlay_) Play();
}

void TMPEGPlayer::Play() {
  RequireLibrary();
  if (Paused_) {
    SetPaused(false);
    return;
  }
  if (Playing_) return;
  if (!Opened_) {
    Open();
    if (!Opened_) return;
  }
  // Priority and output device are sent only on a first play; a restart keeps what the module
  // already has.
  if (PlayedXTimes_ > 1) {
    Restart();
    return;
  }
  Library->SetPriority(PriorityValue_);
  CheckError();
  if (!FitsModuleBuffer(OutFilename_, kMaxOutFilenameLength)) throw MPEGErrorFor(kMpegInputStreamError);
  Library->SetOutputDevice(DeviceCode, OutFilename_.c_str());
  CheckError();
  // The module keeps the address of PlayEnded and sets it from its own thread when play ends.
  const std::int32_t result = Library->Play(StartPos_, EndPos_, &PlayEnded);
  LastErrorCode_ = QueryLastError();
  // A non-zero result with no error code still throws, as code 0.
  if (LastErrorCode_ > 0 || result != 0) throw MPEGErrorFor(LastErrorCode_ > 0 ? LastErrorCode_ : kMpegNotLoaded);
  Playing_ = true;
  ++PlayedXTimes_;
  StartTimer();
}

void TMPEGPlayer::SetPaused(bool value) {
  RequireLibrary();
  // Asking to resume a player that is not playing just clears the flag; asking to pause one
  // throws.
  if (!Playing_ || PlayEndedSet()) {
    Paused_ = false;
    if (value) throw MPEGErrorFor(kMpegIncorrectMode);
    return;
  }
  // The module's argument is a resume flag: 0 pauses, 1 resumes.
  Library->Pause(value ? 0 : 1);
  CheckError();
  Paused_ = value;
}

void TMPEGPlayer::Stop() {
  if (!Playing_ || PlayEndedSet()) throw MPEGErrorFor(kMpegIncorrectMode);
  RequireLibrary();
  Library->Stop();
  CheckError();
  // PosTimer switches itself off at its next tick.
  Playing_ = false;
  Paused_ = false;
}

void TMPEGPlayer::Restart() {
  RequireLibrary();
  if (!Opened_) throw MPEGErrorFor(kMpegIncorrectMode);
  // Cleared first, so the end of the previous play does not end this one at the first tick.
  SetPlayEnded(0);
  Library->Restart();
  CheckError();
  Playing_ = true;
  ++PlayedXTimes_;
  StartTimer();
}

void TMPEGPlayer::Close() {
  RequireLibrary();
  // State is cleared before the module call, so the player counts as closed even when CheckError
  // throws.
  Opened_ = false;
  Paused_ = false;
  Playing_ = false;
  PlayedXTimes_ = 0;
  Library->Close();
  CheckError();
}

std::int32_t TMPEGPlayer::GetPlayerMode() {
  RequireLibrary();
  const std::int32_t mode = Library->GetPlayerMode();
  CheckError();
  return mode;
}

std::int32_t TMPEGPlayer::GetCurrentPos() {
  RequireLibrary();
  const std::int32_t position = Library->GetCurrentPos();
  CheckError();
  return position;
}

std::int32_t TMPEGPlayer::GetLength() {
  RequireLibrary();
  const std::int32_t length = Library->GetLength();
  CheckError();
  return length;
}

void TMPEGPlayer::StartTimer() {
  if (!UseTimer_ || pos_timer_interval_ == 0) return;
  PosTimer->Start();
  TimerTick();
}

void TMPEGPlayer::TimerTick() {
  // Stop and Close end the timer this way: the next tick finds nothing playing.
  if (!Opened_ || !Playing_) {
    if (PosTimer) PosTimer->Stop();
    return;
  }
  std::int32_t position = GetCurrentPos();
  const std::int32_t length = StreamLength_;
  if (position > length) position = 0;
  if (OnPosUpdate) OnPosUpdate(position, length);
  if (PlayEndedSet()) {
    PosTimer->Stop();
    Playing_ = false;
    // Without a handler the end flag stays set until the next Restart, and Stop and
    // SetPaused(true) throw meanwhile.
    if (OnPlayEnd) {
      SetPlayEnded(0);
      // Last: the handler may close, open and play again.
      OnPlayEnd(*this);
    }
  }
}

// atomic_ref, because the module's thread writes this byte while the main thread reads it.
bool TMPEGPlayer::PlayEndedSet() const { return std::atomic_ref<std::uint8_t>(PlayEnded).load() != 0; }

void TMPEGPlayer::SetPlayEnded(std::uint8_t value) { std::atomic_ref<std::uint8_t>(PlayEnded).store(value); }

TPlayPriority TMPEGPlayer::PlayerPriority() const {
  for (const PriorityLevel& level : kPriorityLevels) {
    if (level.value == PriorityValue_) return level.priority;
  }
  return TPlayPriority::Normal;
}

void TMPEGPlayer::SetPlayerPriority(TPlayPriority value) {
  for (const PriorityLevel& level : kPriorityLevels) {
    if (level.priority == value) PriorityValue_ = level.value;
  }
  if (Library) {
    Library->SetPriority(PriorityValue_);
    CheckError();
  }
}

void TMPEGPlayer::SetTimerFreq(std::int32_t value) {
  TimerFreq_ = value;
  // A zero frequency also switches the timer off, and a later non-zero one does not switch it back
  // on.
  if (value == 0) UseTimer_ = false;
}

void TMPEGPlayer::SetStreamName(const std::string& value) {
  StreamName_ = value;
  if (Opened_) Close();
}

void TMPEGPlayer::SetOutputDevice(TOutputDevice value) {
  // pcmfile takes effect only when OutFilename is already set, so that must be set first;
  // otherwise the device is 0.
  DeviceCode = value == TOutputDevice::pcmfile && !OutFilename_.empty() ? MPEGDLL_DEVICE_WAV_FILE : 0;
}

void TMPEGPlayer::OpenStreamProc(void* user, std::uint8_t* nonseekable, void** context) {
  TMPEGPlayer& player = PlayerOf(user);
  // With no handler the context is null, and the nonseekable byte is left as the module passed it.
  if (!player.OnOpenStream) {
    *context = nullptr;
    return;
  }
  // The module's value seeds the handler's flag; whatever the handler leaves is written back as 0
  // or 1.
  bool flag = *nonseekable != 0;
  player.OnOpenStream(flag, *context);
  *nonseekable = flag;
}

void TMPEGPlayer::CloseStreamProc(void* user, void* context) {
  TMPEGPlayer& player = PlayerOf(user);
  if (player.OnCloseStream) player.OnCloseStream(context);
}

void TMPEGPlayer::RestartStreamProc(void* user, void* context, std::uint8_t* result) {
  TMPEGPlayer& player = PlayerOf(user);
  // Without a handler the answer is false; with one, it starts from the module's value.
  bool answer = false;
  if (player.OnRestartStream) {
    answer = *result != 0;
    player.OnRestartStream(context, answer);
  }
  *result = answer;
}

void TMPEGPlayer::ReadStreamProc(void* user, void* context, void* buffer, std::int32_t bytes_to_read,
                                 std::int32_t* bytes_read, std::uint8_t* result) {
  TMPEGPlayer& player = PlayerOf(user);
  bool answer = false;
  if (player.OnReadStream) {
    answer = *result != 0;
    player.OnReadStream(context, buffer, bytes_to_read, *bytes_read, answer);
  }
  *result = answer;
}

void TMPEGPlayer::SeekStreamProc(void* user, void* context, std::int32_t bytes, std::int32_t move_method,
                                 std::int32_t* result) {
  TMPEGPlayer& player = PlayerOf(user);
  // Seek and size both report -1 when the user set no handler.
  if (!player.OnSeekStream) {
    *result = -1;
    return;
  }
  player.OnSeekStream(context, bytes, move_method, *result);
}

void TMPEGPlayer::GetStreamSizeProc(void* user, void* context, std::int32_t* result) {
  TMPEGPlayer& player = PlayerOf(user);
  if (!player.OnGetStreamSize) {
    *result = -1;
    return;
  }
  player.OnGetStreamSize(context, *result);
}

}  // namespace websaver
