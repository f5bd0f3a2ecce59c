// The decoder module as the MPEG player sees it: the entry points it calls,
// bound all at once, and the loader that finds and binds them. The real
// module is mpegdll.so (mpegdll/mpegdll.h), loaded by MpegModuleFile
// (platform/mpeg_module_file.h); tests use fakes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mpegdll/mpegdll.h"

namespace websaver {

// The six stream callbacks and the user value they are given.
struct MpegStreamCallbacks {
  MpegOpenStreamProc open_stream;
  MpegCloseStreamProc close_stream;
  MpegRestartStreamProc restart_stream;
  MpegReadStreamProc read_stream;
  MpegSeekStreamProc seek_stream;
  MpegGetStreamSizeProc get_stream_size;
  void* user;
};

class MpegModule {
 public:
  virtual ~MpegModule() = default;
  virtual bool Init() = 0;
  // `file_name` null and `callbacks` set for a stream; the other way round
  // for a file.
  virtual void Open(const char* file_name, const MpegStreamCallbacks* callbacks) = 0;
  virtual void Pause(std::int32_t resume) = 0;
  virtual void Restart() = 0;
  virtual void Stop() = 0;
  virtual void SetPriority(std::int32_t level) = 0;
  virtual void SetOutputDevice(std::int32_t device, const char* output_name) = 0;
  virtual std::int32_t Play(std::int32_t start, std::int32_t end, std::uint8_t* end_flag) = 0;
  virtual void Close() = 0;
  virtual std::int32_t GetPlayerMode() = 0;
  virtual std::int32_t GetCurrentPos() = 0;
  virtual std::int32_t GetLength() = 0;
  virtual std::int32_t LastError() = 0;
};

class MpegModuleLoader {
 public:
  enum class Failure { kNone, kNotLoadable, kMissingEntryPoint };

  virtual ~MpegModuleLoader() = default;
  // The module at `path` with every one of its nineteen entry points bound,
  // or nullptr and why not. A module lacking any entry point is unloaded.
  virtual std::unique_ptr<MpegModule> Load(const std::string& path, Failure& failure) = 0;
};

}  // namespace websaver
