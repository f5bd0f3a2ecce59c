// Follows what the centre of the X screen shows, frame by frame, judged only
// by pixels read back from the X server (bench/centre_sampler.h): it reads
// the square at the centre of the screen over and over, and prints every
// colour it sees as it comes.
//
//   centre_trace [--seconds S] [--pause-us N]
//     --seconds S   stop after S seconds (default: when standard input
//                   closes)
//     --pause-us N  microseconds between two reads (default 500), so that
//                   the reading leaves the programs being watched their
//                   share of the processor
//
// Output, on standard output, one line per change:
//   <milliseconds since the start> RRGGBB
// the colour of the square's first pixel, each time it differs from the
// read before (a failed read prints nothing). At the end one line
//   reads=<count> seconds=<duration>
// tells how often it looked. Exit status 0, or 2 when the display cannot be
// opened or the options are wrong.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "bench/centre_sampler.h"

namespace websaver {
namespace {

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

bool StandardInputClosed() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return false;
  char buffer[256];
  return read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

int Trace(std::optional<double> seconds, long pause_us) {
  std::unique_ptr<CentreSampler> sampler = OpenX11CentreSampler(std::nullopt);
  if (!sampler) return 2;
  const double start = Now();
  const timespec pause{0, pause_us * 1000};
  std::optional<Rgb> last;
  long reads = 0;
  while (seconds ? Now() - start < *seconds : !StandardInputClosed()) {
    const std::vector<Rgb> pixels = sampler->Read();
    ++reads;
    if (!pixels.empty() && pixels.front() != last) {
      last = pixels.front();
      std::printf("%.1f %02X%02X%02X\n", (Now() - start) * 1000, last->red, last->green, last->blue);
      std::fflush(stdout);
    }
    nanosleep(&pause, nullptr);
  }
  std::printf("reads=%ld seconds=%.3f\n", reads, Now() - start);
  return 0;
}

}  // namespace
}  // namespace websaver

int main(int argc, char** argv) {
  std::optional<double> seconds;
  long pause_us = 500;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--seconds") == 0 && has_value) {
      seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--pause-us") == 0 && has_value) {
      pause_us = std::atol(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: centre_trace [--seconds S] [--pause-us N]\n");
      return 2;
    }
  }
  if (pause_us < 0 || pause_us >= 1'000'000) {
    std::fprintf(stderr, "centre_trace: --pause-us must be below a second\n");
    return 2;
  }
  return websaver::Trace(seconds, pause_us);
}
