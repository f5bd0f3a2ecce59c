// Plays an MP3 file through the decoder module as the MPEG player does:
// loads and binds the module with the program's own loader, then init, SetOutputDevice, Open, Play and a wait for the
// end flag, then Close. bench/mp3_bench times it and reads its CPU time.
//   mpegdll_decode MODULE.so FILE.mp3 --wav OUT.wav [--timeout S]
//     decodes into a WAV file; the end flag is read every millisecond.
//   mpegdll_decode MODULE.so FILE.mp3 --play [--seconds S]
//     plays on the default audio output, for S seconds or to the end; the
//     flag is read ten times a second, so that the wait itself costs next to
//     no CPU time.
// Prints "playing" once Play has returned, then on success one line:
//   seconds=S ended=E position_ms=P length_ms=L
// S from Open to the return of Close, E 1 when the end flag was set, P the
// position reached just before Close. Exits 0 when playback ended or the
// --seconds were up, 3 when the --timeout ran out first (the line is printed
// all the same), 1 on a failure of the module, 2 on a usage error.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "mpegdll/mpegdll.h"
#include "platform/mpeg_module_file.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  const char* module_path = nullptr;
  const char* input_path = nullptr;
  const char* wav_path = nullptr;  // null: play on the default output
  bool play = false;
  double seconds = 0;    // with --play: stop after this long; 0: at the end
  double timeout = 600;  // give up after this long
};

bool ParseSeconds(const char* text, double& seconds) {
  char* end = nullptr;
  seconds = std::strtod(text, &end);
  return end != text && *end == '\0' && seconds >= 0;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--wav" && has_value) {
      options.wav_path = argv[++i];
    } else if (arg == "--play") {
      options.play = true;
    } else if (arg == "--seconds" && has_value) {
      if (!ParseSeconds(argv[++i], options.seconds)) return false;
    } else if (arg == "--timeout" && has_value) {
      if (!ParseSeconds(argv[++i], options.timeout)) return false;
    } else if (arg[0] != '-' && positional < 2) {
      (positional++ == 0 ? options.module_path : options.input_path) = argv[i];
    } else {
      return false;
    }
  }
  return positional == 2 && (options.wav_path != nullptr) != options.play;
}

int Fail(websaver::MpegModule& module, const char* call) {
  std::fprintf(stderr, "mpegdll_decode: %s failed, last error %d\n", call, module.LastError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: mpegdll_decode MODULE.so FILE.mp3 --wav OUT.wav [--timeout S]\n"
                 "       mpegdll_decode MODULE.so FILE.mp3 --play [--seconds S] [--timeout S]\n");
    return 2;
  }
  // A bare name would be looked for on the library path, not here.
  std::string module_path = options.module_path;
  if (module_path.find('/') == std::string::npos) module_path = "./" + module_path;
  websaver::MpegModuleFile loader;
  websaver::MpegModuleLoader::Failure failure = websaver::MpegModuleLoader::Failure::kNone;
  std::unique_ptr<websaver::MpegModule> module = loader.Load(module_path, failure);
  if (!module) {
    std::fprintf(stderr, "mpegdll_decode: cannot load %s\n", module_path.c_str());
    return 1;
  }
  websaver::MpegModule& e = *module;
  if (!e.Init()) {
    std::fprintf(stderr, "mpegdll_decode: init failed\n");
    return 1;
  }
  e.SetOutputDevice(options.play ? MPEGDLL_DEVICE_DEFAULT : MPEGDLL_DEVICE_WAV_FILE, options.wav_path);
  if (e.LastError() != MPEGDLL_OK) return Fail(e, "SetOutputDevice");

  // The module keeps the flag's address until Close, and stores to it from
  // its playback thread; this thread only loads.
  std::uint8_t end_flag = 0;
  std::atomic_ref<std::uint8_t> ended(end_flag);
  const auto start = Clock::now();
  e.Open(options.input_path, nullptr);
  if (e.LastError() != MPEGDLL_OK) return Fail(e, "Open");
  if (e.Play(0, 0, &end_flag) != 0 || e.LastError() != MPEGDLL_OK) return Fail(e, "Play");
  std::printf("playing\n");
  std::fflush(stdout);

  const auto poll = options.play ? std::chrono::milliseconds(100) : std::chrono::milliseconds(1);
  const auto stop_at = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                   options.seconds > 0 ? options.seconds : options.timeout));
  const auto give_up_at =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.timeout));
  auto next_mode_check = start;
  bool timed_out = false;
  while (!ended.load(std::memory_order_acquire)) {
    const auto now = Clock::now();
    if (now >= give_up_at) {
      timed_out = true;
      break;
    }
    if (now >= stop_at) break;
    // The mode is asked for seldom: the call may take a lock that the
    // playback thread needs.
    if (now >= next_mode_check) {
      const std::int32_t mode = e.GetPlayerMode();
      if (mode != MPEGDLL_MODE_PLAYING && mode != MPEGDLL_MODE_ENDED) {
        std::fprintf(stderr, "mpegdll_decode: playback stopped in mode %d without setting the end flag\n", mode);
        return 1;
      }
      next_mode_check = now + std::chrono::milliseconds(100);
    }
    std::this_thread::sleep_for(poll);
  }
  const std::int32_t position = e.GetCurrentPos();
  const std::int32_t length = e.GetLength();
  e.Close();
  const std::chrono::duration<double> seconds = Clock::now() - start;
  if (e.LastError() != MPEGDLL_OK) return Fail(e, "Close");

  std::printf("seconds=%.6f ended=%d position_ms=%d length_ms=%d\n", seconds.count(),
              ended.load(std::memory_order_acquire) ? 1 : 0, position, length);
  if (timed_out) std::fprintf(stderr, "mpegdll_decode: gave up after %.0f s\n", options.timeout);
  return timed_out ? 3 : 0;
}
