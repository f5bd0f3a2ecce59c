#include "mpegdll/audio_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <out123.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "mpegdll/mpegdll.h"

namespace websaver::mpegdll {
namespace {

// The sound server first, as a desktop has one (PipeWire's serves its
// protocol too), then ALSA's default device. The other drivers libout123
// knows either need a server of their own or only stand for these.
constexpr const char* kDefaultDrivers = "pulse,alsa";

// Seconds of audio the device holds: little enough that a pause or a stop
// is heard at once, enough not to break up while the machine is busy.
constexpr double kDeviceBufferSeconds = 0.25;

// Bytes decoded and written at a time into a WAV file.
constexpr std::size_t kFileBlockBytes = 256 * 1024;

// The descriptors open in the process, in ascending order.
std::vector<int> OpenDescriptors() {
  std::vector<int> descriptors;
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return descriptors;
  while (const dirent* entry = readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (*entry->d_name != '.' && *end == '\0' && fd != dirfd(folder)) descriptors.push_back(static_cast<int>(fd));
  }
  closedir(folder);
  std::sort(descriptors.begin(), descriptors.end());
  return descriptors;
}

// Neither libout123 nor the libraries below it open everything close-on-
// exec: ALSA's file plugin pipes to its program, a WAV file is opened with
// fopen. A device descriptor inherited by a process the program starts
// later (a web process) outlives the device, and a pipe whose writing end
// lives on keeps the device's close waiting for its reader for ever. So
// whatever appeared while the device was opened is marked. A descriptor
// another thread opened meanwhile is marked as well; it loses nothing, as
// whoever hands descriptors to a child process passes them on explicitly.
class CloseOnExecGuard {
 public:
  CloseOnExecGuard() : before_(OpenDescriptors()) {}
  ~CloseOnExecGuard() {
    for (int fd : OpenDescriptors()) {
      if (std::binary_search(before_.begin(), before_.end(), fd)) continue;
      const int flags = fcntl(fd, F_GETFD);
      if (flags >= 0 && !(flags & FD_CLOEXEC)) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
  }
  CloseOnExecGuard(const CloseOnExecGuard&) = delete;
  CloseOnExecGuard& operator=(const CloseOnExecGuard&) = delete;

 private:
  const std::vector<int> before_;
};

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(int device, const std::string& file_name, long rate, int channels) {
  const char* driver;
  std::string path;
  if (device == MPEGDLL_DEVICE_DEFAULT) {
    driver = kDefaultDrivers;
  } else if (device == MPEGDLL_DEVICE_WAV_FILE && !file_name.empty()) {
    driver = "wav";
    // libout123 takes "-" for its standard output.
    path = file_name == "-" ? "./-" : file_name;
  } else {
    return nullptr;
  }
  CloseOnExecGuard close_on_exec;
  out123_handle* handle = out123_new();
  if (!handle) return nullptr;
  std::unique_ptr<AudioOutput> output(new AudioOutput(handle));
  out123_param_int(handle, OUT123_FLAGS, OUT123_QUIET | OUT123_KEEP_PLAYING);
  out123_param_string(handle, OUT123_NAME, "websaver");
  out123_param_float(handle, OUT123_DEVICEBUFFER, kDeviceBufferSeconds);
  if (out123_open(handle, driver, path.empty() ? nullptr : path.c_str()) != 0 ||
      out123_start(handle, rate, channels, MPG123_ENC_SIGNED_16) != 0) {
    return nullptr;
  }
  if (device == MPEGDLL_DEVICE_WAV_FILE) {
    AudioOutput* file = output.get();
    file->file_writer_ = std::make_unique<BackgroundWriter>(
        kFileBlockBytes, [file](const unsigned char* data, std::size_t bytes) { return file->Write(data, bytes); });
  }
  return output;
}

AudioOutput::~AudioOutput() {
  file_writer_.reset();
  out123_del(handle_);
}

bool AudioOutput::Play(const unsigned char* data, std::size_t bytes) {
  return file_writer_ ? file_writer_->Add(data, bytes) : Write(data, bytes);
}

bool AudioOutput::Flush() { return !file_writer_ || file_writer_->Finish(); }

bool AudioOutput::Write(const unsigned char* data, std::size_t bytes) {
  // Drivers take what fits in the device and leave the rest to the caller.
  while (bytes > 0) {
    std::size_t played = out123_play(handle_, const_cast<unsigned char*>(data), bytes);
    if (played == 0 || played > bytes) return false;
    data += played;
    bytes -= played;
  }
  return true;
}

void AudioOutput::Drain() {
  Flush();
  out123_drain(handle_);
}

void AudioOutput::Drop() {
  // A file has played what it was handed: that stays in it.
  Flush();
  out123_drop(handle_);
}

void AudioOutput::Pause() {
  Flush();
  out123_pause(handle_);
}

void AudioOutput::Continue() { out123_continue(handle_); }

}  // namespace websaver::mpegdll
