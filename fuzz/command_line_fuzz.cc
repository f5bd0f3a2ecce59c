// Feeds arbitrary command lines to ParseCommandLine: the input's bytes, each
// argument ended by a NUL (the last one may lack it). The run mode must be
// one of the five, a parent window only comes with preview or password, and
// the front window is asked for exactly when a show starts. A broken promise
// traps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace websaver {
namespace {

constexpr WindowHandle kForegroundWindow = 0x5a5a;

void Check(bool condition, const char* broken) {
  if (condition) return;
  std::fprintf(stderr, "command_line_fuzz: %s\n", broken);
  __builtin_trap();
}

std::vector<std::string> Arguments(const char* data, std::size_t size) {
  std::vector<std::string> arguments;
  std::size_t begin = 0;
  while (begin < size) {
    const void* nul = std::memchr(data + begin, '\0', size - begin);
    std::size_t end = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : size;
    arguments.emplace_back(data + begin, end - begin);
    begin = end + 1;
  }
  return arguments;
}

// The mode the command line's first two arguments choose.
std::int32_t ExpectedMode(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0].size() < 2) return kConfigureMode;
  char letter = arguments[0][1];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  bool window = arguments.size() >= 2;
  if (letter == 'C') return kConfigureSwitchMode;
  if (letter == 'P') return window ? kPreviewMode : kConfigureMode;
  if (letter == 'A') return window ? kPasswordMode : kConfigureMode;
  return kShowMode;
}

}  // namespace
}  // namespace websaver

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace websaver;
  std::vector<std::string> arguments = Arguments(reinterpret_cast<const char*>(data), size);
  int foreground_asked = 0;
  StartupValues values = ParseCommandLine(arguments, [&] {
    ++foreground_asked;
    return kForegroundWindow;
  });
  Check(values.RunMode >= kConfigureMode && values.RunMode <= kPasswordMode, "run mode out of range");
  Check(values.RunMode == ExpectedMode(arguments), "another run mode than the command line chooses");
  bool takes_window = values.RunMode == kPreviewMode || values.RunMode == kPasswordMode;
  Check(takes_window || values.ParentWindow == 0, "a parent window outside preview and password");
  Check(!takes_window || values.ParentWindow == ParseParentWindow(arguments[1]), "the parent window is not argument 2");
  bool show = values.RunMode == kShowMode;
  Check(foreground_asked == (show ? 1 : 0), "the front window asked for outside a show, or more than once");
  Check(values.SavedForegroundWindow == (show ? kForegroundWindow : 0), "the front window saved outside a show");
  return 0;
}
