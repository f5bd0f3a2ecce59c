// The nineteen entry points: each hands over to the module's one Player and
// keeps the error code of the call for LastError.
//
// The module is built with hidden visibility and a version script
// (exports.map): these declarations are the only ones it exports.
#pragma GCC visibility push(default)
#include "mpegdll/mpegdll.h"
#pragma GCC visibility pop

#include <exception>

#include "mpegdll/player.h"

namespace websaver::mpegdll {
namespace {

// The entry points are plain C functions without a handle, so the module
// has one player, made on first use. Its destructor, at exit or when the
// module is unloaded, stops a playback thread still running.
struct Module {
  Player player;
  int last_error = MPEGDLL_OK;
};

Module& TheModule() {
  static Module module;
  return module;
}

// Runs `call`, which returns an error code, keeps that code and returns it.
// No exception crosses into the C caller: running out of memory or of
// threads counts as a decoder failure.
template <typename Call>
std::int32_t Run(Call call) {
  Module& module = TheModule();
  try {
    module.last_error = call(module.player);
  } catch (const std::exception&) {
    module.last_error = MPEGDLL_ERROR_DECODER;
  }
  return module.last_error;
}

// Runs `query`, which returns a value and sets an error code; returns the
// value, 0 on failure.
template <typename Query>
std::int32_t Ask(Query query) {
  std::int32_t value = 0;
  Run([&](Player& player) {
    int error = MPEGDLL_OK;
    value = query(player, error);
    return error;
  });
  return TheModule().last_error == MPEGDLL_OK ? value : 0;
}

}  // namespace
}  // namespace websaver::mpegdll

using websaver::mpegdll::Ask;
using websaver::mpegdll::Player;
using websaver::mpegdll::Run;
using websaver::mpegdll::StreamCallbacks;

extern "C" {

int32_t init(void) {
  Run([](Player&) { return MPEGDLL_OK; });
  return 1;
}

int32_t deinit(void) {
  Run([](Player& player) {
    player.Reset();
    return MPEGDLL_OK;
  });
  return 1;
}

int32_t Open(const char* file_name, int32_t stream, MpegOpenStreamProc open_stream, MpegCloseStreamProc close_stream,
             MpegRestartStreamProc restart_stream, MpegReadStreamProc read_stream, MpegSeekStreamProc seek_stream,
             MpegGetStreamSizeProc get_stream_size, void* user) {
  Run([&](Player& player) {
    if (!stream) return player.OpenFile(file_name);
    StreamCallbacks callbacks;
    callbacks.open_stream = open_stream;
    callbacks.close_stream = close_stream;
    callbacks.restart_stream = restart_stream;
    callbacks.read_stream = read_stream;
    callbacks.seek_stream = seek_stream;
    callbacks.get_stream_size = get_stream_size;
    callbacks.user = user;
    return player.OpenStream(callbacks);
  });
  return 0;
}

int32_t Pause(int32_t resume) {
  return Run([&](Player& player) { return player.Pause(resume != 0); });
}

int32_t Restart(void) {
  return Run([](Player& player) { return player.Restart(); });
}

int32_t Stop(void) {
  return Run([](Player& player) { return player.Stop(); });
}

int32_t SetPriority(int32_t level) {
  return Run([&](Player& player) { return player.SetPriority(level); });
}

int32_t SetOutputDevice(int32_t device, const char* output_name) {
  return Run([&](Player& player) { return player.SetOutputDevice(device, output_name); });
}

int32_t Play(int32_t start_ms, int32_t end_ms, uint8_t* end_flag) {
  return Run([&](Player& player) { return player.Play(start_ms, end_ms, end_flag); });
}

int32_t Close(void) {
  return Run([](Player& player) { return player.Close(); });
}

int32_t GetFrequency(void) {
  return Ask([](Player& player, int& error) { return player.Frequency(error); });
}

int32_t GetBitrate(void) {
  return Ask([](Player& player, int& error) { return player.Bitrate(error); });
}

int32_t GetLayer(void) {
  return Ask([](Player& player, int& error) { return player.Layer(error); });
}

int32_t GetPlayerMode(void) {
  return Ask([](Player& player, int& error) {
    error = MPEGDLL_OK;
    return player.Mode();
  });
}

int32_t GetCurrentPos(void) {
  return Ask([](Player& player, int& error) { return player.CurrentPos(error); });
}

int32_t GetLength(void) {
  return Ask([](Player& player, int& error) { return player.Length(error); });
}

int32_t ResetPlayerMode(void) {
  return Run([](Player& player) { return player.ResetPlayerMode(); });
}

int32_t Seek(int32_t position_ms) {
  return Run([&](Player& player) { return player.Seek(position_ms); });
}

int32_t LastError(void) { return websaver::mpegdll::TheModule().last_error; }

}  // extern "C"
