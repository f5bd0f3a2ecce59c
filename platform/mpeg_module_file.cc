/*
 * Loads the decoder's shared library with dlopen, looks up its entry points with dlsym into a
 * table, and wraps the table in a BoundModule that forwards each MpegModule call to the matching
 * function. Load binds the whole table before building anything: a failed dlopen or any missing
 * symbol gives nullptr and a Failure code. The library is closed only when a symbol is missing;
 * the handle of a bound module is kept nowhere, so it stays loaded until the process ends.
 */
#include "platform/mpeg_module_file.h"

#include <dlfcn.h>

namespace websaver {
namespace {

// The module's entry points, in the order they are bound.
struct EntryPoints {
  // Each field takes the type of the module's own C declaration, so every call goes through the
  // exact signature declared for it.
  decltype(&::init) init;
  decltype(&::deinit) deinit;
  decltype(&::Open) Open;
  decltype(&::Pause) Pause;
  decltype(&::Restart) Restart;
  decltype(&::Stop) Stop;
  decltype(&::SetPriority) SetPriority;
  decltype(&::SetOutputDevice) SetOutputDevice;
  decltype(&::Play) Play;
  decltype(&::Close) Close;
  decltype(&::GetFrequency) GetFrequency;
  decltype(&::GetBitrate) GetBitrate;
  decltype(&::GetLayer) GetLayer;
  decltype(&::GetPlayerMode) GetPlayerMode;
  decltype(&::GetCurrentPos) GetCurrentPos;
  decltype(&::GetLength) GetLength;
  decltype(&::ResetPlayerMode) ResetPlayerMode;
  decltype(&::Seek) Seek;
  decltype(&::LastError) LastError;
};

template <typename Function>
bool Bind(void* handle, const char* name, Function& entry) {
  // A name dlsym cannot find gives null, and the bind fails.
  entry = reinterpret_cast<Function>(dlsym(handle, name));
  return entry != nullptr;
}

bool BindAll(void* handle, EntryPoints& e) {
  // && stops at the first missing name, leaving later fields null; Load then throws the whole
  // table away.
  return Bind(handle, "init", e.init) && Bind(handle, "deinit", e.deinit) && Bind(handle, "Open", e.Open) &&
         Bind(handle, "Pause", e.Pause) && Bind(handle, "Restart", e.Restart) && Bind(handle, "Stop", e.Stop) &&
         Bind(handle, "SetPriority", e.SetPriority) && Bind(handle, "SetOutputDevice", e.SetOutputDevice) &&
         Bind(handle, "Play", e.Play) && Bind(handle, "Close", e.Close) &&
         Bind(handle, "GetFrequency", e.GetFrequency) && Bind(handle, "GetBitrate", e.GetBitrate) &&
         Bind(handle, "GetLayer", e.GetLayer) && Bind(handle, "GetPlayerMode", e.GetPlayerMode) &&
         Bind(handle, "GetCurrentPos", e.GetCurrentPos) && Bind(handle, "GetLength", e.GetLength) &&
         Bind(handle, "ResetPlayerMode", e.ResetPlayerMode) && Bind(handle, "Seek", e.Seek) &&
         Bind(handle, "LastError", e.LastError);
}

class BoundModule : public MpegModule {
 public:
  explicit BoundModule(const EntryPoints& entry) : e_(entry) {}

  // Only the low byte of init's result is tested: 0x01 counts as success, 0x100 as failure.
  bool Init() override { return (e_.init() & 0xFF) != 0; }
  void Open(const char* file_name, const MpegStreamCallbacks* s) override {
    // With callbacks the module gets no file name and reads through them, with 1 as the second
    // argument; otherwise it gets file_name, 0 and null callbacks.
    if (s) {
      e_.Open(nullptr, 1, s->open_stream, s->close_stream, s->restart_stream, s->read_stream, s->seek_stream,
              s->get_stream_size, s->user);
    } else {
      e_.Open(file_name, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
  }
  void Pause(std::int32_t resume) override { e_.Pause(resume); }
  void Restart() override { e_.Restart(); }
  void Stop() override { e_.Stop(); }
  void SetPriority(std::int32_t level) override { e_.SetPriority(level); }
  void SetOutputDevice(std::int32_t device, const char* output_name) override {
    e_.SetOutputDevice(device, output_name);
  }
  std::int32_t Play(std::int32_t start, std::int32_t end, std::uint8_t* end_flag) override {
    return e_.Play(start, end, end_flag);
  }
  void Close() override { e_.Close(); }
  std::int32_t GetPlayerMode() override { return e_.GetPlayerMode(); }
  std::int32_t GetCurrentPos() override { return e_.GetCurrentPos(); }
  std::int32_t GetLength() override { return e_.GetLength(); }
  std::int32_t LastError() override { return e_.LastError(); }

 private:
  EntryPoints e_;
};

}  // namespace

std::unique_ptr<MpegModule> MpegModuleFile::Load(const std::string& path, Failure& failure) {
  // RTLD_NOW resolves every symbol at load, so a module with unresolved dependencies fails here
  // rather than at a later call; RTLD_LOCAL keeps its symbols from resolving those of other
  // libraries.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    failure = Failure::kNotLoadable;
    return nullptr;
  }
  EntryPoints entry{};
  if (!BindAll(handle, entry)) {
    dlclose(handle);
    failure = Failure::kMissingEntryPoint;
    return nullptr;
  }
  failure = Failure::kNone;
  return std::make_unique<BoundModule>(entry);
}

}  // namespace websaver
