// Times LoadSettingsAndContent on settings files with 10,000 and 100,000 web
// addresses, and, as a floor, reading the same file and splitting it into
// lines. Each run reports "per_entry", the time per web address.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/random_generator.h"
#include "settings/settings_file.h"
#include "settings/text_file.h"
#include "testing/fake_registry.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

constexpr const char* kSaverName = "Bench Saver";

// A settings file as the builder writes them: CRLF line ends, a small [Set]
// section, then one key per web address, switched on.
std::string SettingsText(int entries) {
  std::string text =
      "[Set]\r\n"
      "WebRandom=1\r\n"
      "WebInterval=30\r\n"
      "WebMaxInterval=120\r\n"
      "WebShowStatus=0\r\n"
      "BackgroundColor=$000000\r\n"
      "ScrName=Bench Saver\r\n"
      "\r\n"
      "[Web]\r\n";
  char line[96];
  for (int i = 0; i < entries; ++i) {
    int size = std::snprintf(line, sizeof line, "http://site%d.example.com/page?id**%d=1\r\n", i, i);
    text.append(line, static_cast<std::size_t>(size));
  }
  return text;
}

// Writes the settings file for `entries` in a folder of its own under
// `folder` and returns the program path that reads it.
std::string AddSaver(const testing::TempDir& folder, int entries) {
  std::string program_path = folder.MakeFolder(std::to_string(entries)) + kSaverName;
  folder.WriteFile(std::to_string(entries) + "/" + kSaverName + ".002", SettingsText(entries));
  return program_path;
}

void SetPerEntry(benchmark::State& state, int entries) {
  state.counters["per_entry"] =
      benchmark::Counter(entries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Load(benchmark::State& state, const std::string& program_path, int entries) {
  testing::FakeRegistry registry;
  SettingsSources sources{program_path, registry};
  RandomGenerator random;
  std::size_t loaded_entries = 0;
  for (auto _ : state) {
    LoadedSettings loaded = LoadSettingsAndContent(sources, random);
    loaded_entries = loaded.setting.Web.size();
    benchmark::DoNotOptimize(loaded);
  }
  if (loaded_entries != static_cast<std::size_t>(entries)) {
    state.SkipWithError("the load did not find every web address");
  }
  SetPerEntry(state, entries);
}

void ReadAndSplit(benchmark::State& state, const std::string& settings_file, int entries) {
  std::size_t lines = 0;
  for (auto _ : state) {
    std::string text = ReadRegularFile(settings_file).value_or("");
    lines = 0;
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
      const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
      at = newline ? static_cast<const char*>(newline) + 1 : end;
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  if (lines < static_cast<std::size_t>(entries)) state.SkipWithError("the file is shorter than expected");
  SetPerEntry(state, entries);
}

}  // namespace
}  // namespace websaver

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  websaver::testing::TempDir folder;
  for (int entries : {10000, 100000}) {
    std::string program_path = websaver::AddSaver(folder, entries);
    std::string suffix = "/" + std::to_string(entries);
    benchmark::RegisterBenchmark(("load" + suffix).c_str(), websaver::Load, program_path, entries)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("floor" + suffix).c_str(), websaver::ReadAndSplit, program_path + ".002", entries)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
