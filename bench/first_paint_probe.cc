// Starts a command and times how long it takes until a page of a known solid
// colour is on screen, judged only by pixels read back from the display
// server: a few pixels at the centre of the X screen, read every 2 ms, or
// with --wayland at the centre of the compositor's first output, read as
// often as the compositor makes frames (bench/centre_sampler.h).
//
//   first_paint_probe --color RRGGBB [options] -- COMMAND [ARG...]
//     --color RRGGBB     the page's background colour
//     --tolerance N      how far each 8-bit channel may be off (default 0)
//     --timeout SECONDS  give up after this long (default 30)
//     --env NAME=VALUE   set a variable for the command (repeatable)
//     --unset NAME       remove a variable for the command (repeatable)
//     --hold             after the match, keep the command running until
//                        standard input closes, then end it
//     --trace            as --hold, and meanwhile print every change of
//                        what the centre shows (below)
//     --root-color RRGGBB first paint the root window this colour, so that
//                        a window shows even while it is still black (X11)
//     --wayland          read the Wayland compositor in $WAYLAND_DISPLAY
//                        instead of the X display in $DISPLAY
//
// On a match it prints one line on standard output,
//   first_paint_ms=812.4 window_ms=305.2 pid=1234 started_at=5123.456789
// the time from just before exec to the first read that showed the colour,
// the time to the first read that differed from what was there before the
// start (a window on screen, whatever it shows), the command's process id,
// and the CLOCK_MONOTONIC time in seconds just before exec, for setting
// other events of the run against. With --trace, one more line follows for
// each change of the square after the match, read on the same 2 ms beat,
//   at=5124.268012 color=808080
// its CLOCK_MONOTONIC time in seconds and its colour, or "mixed" while its
// pixels differ (a frame half drawn, an edge passing); the first such line
// is the match itself. The command's own output goes to standard
// error. The probe is a child subreaper, so every process the command starts
// stays below the probe even when its parent dies; ending the command ends
// all of them. Exit status: 0 on a match, 1 when the colour did not show in
// time or the command ended first, 2 on a usage or set-up error.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/centre_sampler.h"

extern char** environ;

namespace websaver {
namespace {

constexpr long kPollNanoseconds = 2'000'000;

volatile sig_atomic_t g_stop_requested = 0;

void RequestStop(int) { g_stop_requested = 1; }

struct Options {
  Rgb color{};
  std::optional<Rgb> root_color;
  int tolerance = 0;
  double timeout_seconds = 30;
  bool hold = false;
  bool trace = false;
  bool wayland = false;
  std::vector<std::string> set_variables;
  std::vector<std::string> unset_variables;
  std::vector<std::string> command;
};

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

std::optional<Rgb> ParseColor(const std::string& text) {
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
  unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
  return Rgb{static_cast<int>(value >> 16 & 0xff), static_cast<int>(value >> 8 & 0xff), static_cast<int>(value & 0xff)};
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  bool have_color = false;
  int i = 1;
  for (; i < argc; ++i) {
    std::string argument = argv[i];
    bool has_value = i + 1 < argc;
    if (argument == "--") {
      ++i;
      break;
    } else if (argument == "--hold") {
      options.hold = true;
    } else if (argument == "--trace") {
      options.hold = options.trace = true;
    } else if (argument == "--wayland") {
      options.wayland = true;
    } else if (argument == "--color" && has_value) {
      std::optional<Rgb> color = ParseColor(argv[++i]);
      if (!color) return std::nullopt;
      options.color = *color;
      have_color = true;
    } else if (argument == "--root-color" && has_value) {
      options.root_color = ParseColor(argv[++i]);
      if (!options.root_color) return std::nullopt;
    } else if (argument == "--tolerance" && has_value) {
      options.tolerance = std::atoi(argv[++i]);
    } else if (argument == "--timeout" && has_value) {
      options.timeout_seconds = std::atof(argv[++i]);
    } else if (argument == "--env" && has_value && std::strchr(argv[i + 1], '=')) {
      options.set_variables.push_back(argv[++i]);
    } else if (argument == "--unset" && has_value) {
      options.unset_variables.push_back(argv[++i]);
    } else {
      return std::nullopt;
    }
  }
  options.command.assign(argv + i, argv + argc);
  if (!have_color || options.command.empty() || options.timeout_seconds <= 0) return std::nullopt;
  if (options.wayland && options.root_color) return std::nullopt;
  return options;
}

// Every process below `ancestor`, read from /proc; zombies included, since
// they still have to be reaped.
std::vector<pid_t> Descendants(pid_t ancestor) {
  std::multimap<pid_t, pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat_file(entry.path() / "stat");
    std::string stat;
    if (!std::getline(stat_file, stat)) continue;
    // The command name may hold spaces and parentheses; the fields after
    // its last ')' are "state ppid ...".
    std::size_t end_of_name = stat.rfind(')');
    if (end_of_name == std::string::npos) continue;
    char state;
    int parent;
    if (std::sscanf(stat.c_str() + end_of_name + 1, " %c %d", &state, &parent) != 2) continue;
    children.emplace(parent, static_cast<pid_t>(std::stoi(name)));
  }
  std::vector<pid_t> found;
  std::vector<pid_t> pending{ancestor};
  while (!pending.empty()) {
    pid_t parent = pending.back();
    pending.pop_back();
    auto [first, last] = children.equal_range(parent);
    for (auto it = first; it != last; ++it) {
      found.push_back(it->second);
      pending.push_back(it->second);
    }
  }
  return found;
}

void ReapExited() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// Ends every process below the probe: a polite SIGTERM first, SIGKILL for
// whatever is left after three seconds.
void EndAllDescendants() {
  for (int signal_number : {SIGTERM, SIGKILL}) {
    for (pid_t pid : Descendants(getpid())) kill(pid, signal_number);
    double give_up = Now() + (signal_number == SIGTERM ? 3.0 : 2.0);
    while (Now() < give_up) {
      ReapExited();
      if (Descendants(getpid()).empty()) return;
      usleep(20'000);
    }
  }
}

// Starts the command with the probe's environment changed as asked, its
// standard input from /dev/null and its standard output on the probe's
// standard error. Returns its process id and the time just before exec.
std::optional<std::pair<pid_t, double>> Start(const Options& options) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
  pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    close(report[0]);
    for (const std::string& name : options.unset_variables) unsetenv(name.c_str());
    for (const std::string& assignment : options.set_variables) putenv(const_cast<char*>(assignment.c_str()));
    int null_input = open("/dev/null", O_RDONLY);
    dup2(null_input, STDIN_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    std::vector<char*> arguments;
    for (const std::string& argument : options.command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    // The start time goes first down the pipe; the pipe closes on a
    // successful exec, and carries errno after the time when exec fails.
    double started = Now();
    (void)!write(report[1], &started, sizeof started);
    execvp(arguments[0], arguments.data());
    int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  close(report[1]);
  double started = 0;
  int exec_error = 0;
  bool have_time = read(report[0], &started, sizeof started) == sizeof started;
  bool exec_failed = read(report[0], &exec_error, sizeof exec_error) == sizeof exec_error;
  close(report[0]);
  if (!have_time || exec_failed) {
    std::fprintf(stderr, "first_paint_probe: cannot run %s: %s\n", options.command[0].c_str(),
                 std::strerror(exec_failed ? exec_error : EIO));
    waitpid(child, nullptr, 0);
    return std::nullopt;
  }
  return std::make_pair(child, started);
}

void SleepUntil(double when) {
  timespec until{static_cast<time_t>(when), static_cast<long>((when - static_cast<time_t>(when)) * 1e9)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR && !g_stop_requested) {
  }
}

// Whether standard input closed, waiting for it up to `timeout_ms`.
bool InputClosed(int timeout_ms) {
  char buffer[256];
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, timeout_ms) <= 0) return false;
  ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
  return got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN);
}

// Keeps the command running until standard input closes or the probe is
// asked to stop.
void HoldUntilInputCloses() {
  while (!g_stop_requested) {
    bool closed = InputClosed(200);
    ReapExited();
    if (closed) return;
  }
}

// The square's colour as RRGGBB, or "mixed" while its pixels differ.
std::string ColorName(const std::vector<Rgb>& pixels) {
  if (!AllAre(pixels, pixels.front(), 0)) return "mixed";
  char name[7];
  std::snprintf(name, sizeof name, "%02x%02x%02x", pixels.front().red, pixels.front().green, pixels.front().blue);
  return name;
}

// As HoldUntilInputCloses, printing every change of what the square shows
// from `matched`, the read that showed the page's colour, on.
void TraceUntilInputCloses(CentreSampler& sampler, const std::vector<Rgb>& matched) {
  std::string shown = ColorName(matched);
  std::printf("at=%.6f color=%s\n", Now(), shown.c_str());
  std::fflush(stdout);
  double next_poll = Now();
  int polls = 0;
  while (!g_stop_requested && !InputClosed(0)) {
    std::vector<Rgb> pixels = sampler.Read();
    // A failed read says nothing about the screen.
    if (!pixels.empty() && ColorName(pixels) != shown) {
      shown = ColorName(pixels);
      std::printf("at=%.6f color=%s\n", Now(), shown.c_str());
      std::fflush(stdout);
    }
    if (++polls % 100 == 0) ReapExited();
    next_poll = std::max(next_poll + kPollNanoseconds * 1e-9, Now());
    SleepUntil(next_poll);
  }
}

int Probe(const Options& options) {
  std::unique_ptr<CentreSampler> sampler =
      options.wayland ? OpenWaylandCentreSampler() : OpenX11CentreSampler(options.root_color);
  if (!sampler) return 2;

  // A window of the last run that is still going away must not count as
  // this run's page.
  double clear_deadline = Now() + 5;
  std::vector<Rgb> before;
  while (AllAre(before = sampler->Read(), options.color, options.tolerance)) {
    if (Now() > clear_deadline) {
      std::fprintf(stderr, "first_paint_probe: the page colour is on screen before the command starts\n");
      return 2;
    }
    usleep(20'000);
  }

  prctl(PR_SET_CHILD_SUBREAPER, 1);
  struct sigaction stop {};
  stop.sa_handler = RequestStop;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGHUP, &stop, nullptr);

  std::optional<std::pair<pid_t, double>> started = Start(options);
  if (!started) return 2;
  auto [child, start_time] = *started;

  double deadline = start_time + options.timeout_seconds;
  double next_poll = Now();
  double window_shown = 0;
  int status = 0;
  while (!g_stop_requested) {
    std::vector<Rgb> pixels = sampler->Read();
    if (!window_shown && !pixels.empty() && pixels != before) window_shown = Now();
    if (AllAre(pixels, options.color, options.tolerance)) {
      double painted = Now();
      std::printf("first_paint_ms=%.1f window_ms=%.1f pid=%d started_at=%.6f\n", (painted - start_time) * 1e3,
                  (window_shown - start_time) * 1e3, static_cast<int>(child), start_time);
      std::fflush(stdout);
      if (options.trace) {
        TraceUntilInputCloses(*sampler, pixels);
      } else if (options.hold) {
        HoldUntilInputCloses();
      }
      EndAllDescendants();
      return 0;
    }
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "first_paint_probe: %s ended (status %d) before the page showed\n",
                   options.command[0].c_str(), status);
      break;
    }
    if (Now() > deadline) {
      std::fprintf(stderr, "first_paint_probe: the page did not show within %.0f s\n", options.timeout_seconds);
      break;
    }
    // Polls keep to a 2 ms beat, except after one that took longer.
    next_poll = std::max(next_poll + kPollNanoseconds * 1e-9, Now());
    SleepUntil(next_poll);
  }
  EndAllDescendants();
  return 1;
}

}  // namespace
}  // namespace websaver

int main(int argc, char** argv) {
  std::optional<websaver::Options> options = websaver::ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: first_paint_probe --color RRGGBB [--tolerance N] [--timeout SECONDS] [--root-color RRGGBB | --wayland]\n"
                 "                         [--env NAME=VALUE]... [--unset NAME]... [--hold | --trace] -- COMMAND [ARG...]\n");
    return 2;
  }
  return websaver::Probe(*options);
}
