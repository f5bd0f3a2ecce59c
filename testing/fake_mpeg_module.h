// A decoder module that records its calls and plays nothing, and a loader
// that hands it out: for tests of what drives the module.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "music/mpeg_module.h"

namespace websaver::testing {

using CallLog = std::vector<std::string>;

// A module that records its calls; each call's last error can be set.
class FakeMpegModule : public MpegModule {
 public:
  explicit FakeMpegModule(CallLog& log) : log_(log) {}
  ~FakeMpegModule() override { log_.push_back("module released"); }

  bool Init() override { return Call("Init"), init_result; }
  void Open(const char* file_name, const MpegStreamCallbacks* stream) override {
    Call(std::string("Open ") + (file_name ? file_name : "(stream)"));
    callbacks = stream ? *stream : MpegStreamCallbacks{};
    mode = MPEGDLL_MODE_OPENED;
  }
  void Pause(std::int32_t resume) override { Call("Pause " + std::to_string(resume)); }
  void Restart() override { Call("Restart"); }
  void Stop() override {
    Call("Stop");
    mode = MPEGDLL_MODE_OPENED;
  }
  void SetPriority(std::int32_t level) override { Call("SetPriority " + std::to_string(level)); }
  void SetOutputDevice(std::int32_t device, const char* name) override {
    Call("SetOutputDevice " + std::to_string(device) + " '" + name + "'");
  }
  std::int32_t Play(std::int32_t start, std::int32_t end, std::uint8_t* flag) override {
    Call("Play " + std::to_string(start) + " " + std::to_string(end));
    end_flag = flag;
    if (play_result == 0) mode = MPEGDLL_MODE_PLAYING;
    return play_result;
  }
  void Close() override {
    Call("Close");
    mode = MPEGDLL_MODE_CLOSED;
  }
  std::int32_t GetPlayerMode() override { return Call("GetPlayerMode"), mode; }
  std::int32_t GetCurrentPos() override { return Call("GetCurrentPos"), position; }
  std::int32_t GetLength() override { return Call("GetLength"), length; }
  std::int32_t LastError() override { return last_error; }

  // The module's thread reaching the end.
  void ReachEnd() {
    mode = MPEGDLL_MODE_ENDED;
    std::atomic_ref<std::uint8_t>(*end_flag).store(1);
  }

  bool init_result = true;
  // What GetPlayerMode answers: playing from a Play that succeeds to Stop,
  // Close or the end.
  std::int32_t mode = MPEGDLL_MODE_CLOSED;
  std::int32_t play_result = 0;
  std::int32_t position = 0;
  std::int32_t length = 60000;
  // The call named here sets this error; every other call clears it.
  std::string failing_call;
  std::int32_t failing_error = 0;
  std::int32_t last_error = 0;
  std::uint8_t* end_flag = nullptr;
  MpegStreamCallbacks callbacks{};

 private:
  void Call(const std::string& call) {
    log_.push_back(call);
    last_error = !failing_call.empty() && call.starts_with(failing_call) ? failing_error : 0;
  }
  CallLog& log_;
};

class FakeMpegLoader : public MpegModuleLoader {
 public:
  std::unique_ptr<MpegModule> Load(const std::string& path, Failure& failure) override {
    paths.push_back(path);
    failure = this->failure;
    if (failure != Failure::kNone) return nullptr;
    auto module = std::make_unique<FakeMpegModule>(log);
    configure(*module);
    module_ = module.get();
    return module;
  }
  FakeMpegModule& module() { return *module_; }

  CallLog log;
  std::vector<std::string> paths;
  Failure failure = Failure::kNone;
  std::function<void(FakeMpegModule&)> configure = [](FakeMpegModule&) {};

 private:
  FakeMpegModule* module_ = nullptr;
};

}  // namespace websaver::testing
