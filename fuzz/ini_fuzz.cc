// Feeds arbitrary bytes to the INI reader and writer. Every read must return
// without fault, and ApplyIniWrites must keep its promises: each value
// written reads back, every key not written reads as before, and writing the
// same values again changes nothing. A broken promise traps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/ini_document.h"
#include "settings/ini_syntax.h"
#include "settings/ini_writer.h"
#include "settings/settings_file.h"

namespace websaver {
namespace {

constexpr std::size_t kMaxSections = 64;
constexpr std::size_t kMaxDerivedWrites = 4;
constexpr std::size_t kMaxDerivedValue = 40;

void Check(bool condition, const char* broken) {
  if (condition) return;
  std::fprintf(stderr, "ini_fuzz: %s\n", broken);
  __builtin_trap();
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string_view TrimEnds(std::string_view text) {
  auto is_end_byte = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && is_end_byte(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_end_byte(text.back())) text.remove_suffix(1);
  return text;
}

// What a written value reads back as: line breaks become spaces.
std::string SingleLine(std::string_view value) {
  std::string line(value);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

// The sections the program reads, then every other header of the text, each
// name once whatever its case.
std::vector<std::string> SectionNames(std::string_view text) {
  std::vector<std::string> names = {"Set",   "Caption", "Transitions", "Pictures",         "Music",
                                    "Flash", "Video",   "Web",         "InternetShortcut", ""};
  std::set<std::string> seen;
  for (const std::string& name : names) seen.insert(Lower(name));
  IniLineReader reader(text);
  IniTextLine line;
  while (names.size() < kMaxSections && reader.Next(line)) {
    IniLine parsed = ClassifyIniLine(line.content);
    if (parsed.kind == IniLineKind::kSection && seen.insert(Lower(parsed.name)).second) {
      names.emplace_back(parsed.name);
    }
  }
  return names;
}

void ReadEverything(const IniDocument& document, const std::vector<std::string>& sections) {
  for (const std::string& section : sections) {
    std::vector<IniKey> keys;
    document.ForEachKey(section, [&](const IniKey& key) { keys.push_back(key); });
    Check(keys.empty() || document.HasSection(section), "keys listed for a missing section");
    for (const IniKey& listed : keys) {
      std::string_view key = listed.name;
      std::optional<std::string_view> value = document.Value(section, key);
      Check(value == listed.value, "a listed key's value disagrees with Value");
      Check(document.ReadString(section, key, "\x01") == (value ? *value : "\x01"), "ReadString disagrees with Value");
      std::int32_t number = document.ReadInteger(section, key, 7);
      Check(document.ReadBool(section, key, true) == (document.ReadInteger(section, key, 1) != 0),
            "ReadBool disagrees with ReadInteger");
      Check(value || number == 7, "a missing value read as a number");
    }
  }
  SettingsLocation location;
  location.ProgramFolder = "/opt/fuzz/";
  location.SaverName = "Fuzz";
  location.SettingsFile = "/opt/fuzz/Fuzz.002";
  location.InstallationFolder = "/opt/fuzz/install/";
  TSaverSetting setting;
  ReadSettings(document, location, setting);
}

// A few fixed writes (new and existing keys, a new section, a line break in
// a value, a later write in other letter case), then writes to keys and
// sections the text holds, each valued with the line after the key.
std::vector<IniWrite> WritesFor(std::string_view text) {
  std::vector<IniWrite> writes = {
      {"Set", "WebRandom", "1"},
      {"Set", "ScrName", "Fuzzed Saver"},
      {"Web", "http://fuzz.example.com/?q**1", "1"},
      {"Caption", "FontName", "Arial\r\nBold"},
      {"Fuzz New Section", "Key", "a = b ; [c]"},
      {"set", "webrandom", "0"},
  };
  IniLineReader reader(text);
  IniTextLine line;
  std::optional<std::string> section;
  std::optional<std::string> pending_key;  // waits for the next line as its value
  std::size_t derived = 0;
  while (derived < kMaxDerivedWrites && reader.Next(line)) {
    if (pending_key) {
      std::string value(TrimEnds(line.content.substr(0, kMaxDerivedValue)));
      writes.push_back(IniWrite{*section, *pending_key, std::move(value)});
      writes.push_back(IniWrite{*section, "FuzzAddedKey", "added"});
      pending_key.reset();
      ++derived;
    }
    IniLine parsed = ClassifyIniLine(line.content);
    if (parsed.kind == IniLineKind::kSection) section = std::string(parsed.name);
    if (parsed.kind == IniLineKind::kKey && section) pending_key = std::string(parsed.name);
  }
  if (pending_key) writes.push_back(IniWrite{*section, *pending_key, "last"});
  return writes;
}

void CheckWrites(std::string_view text, const IniDocument& before, const std::vector<std::string>& sections) {
  std::vector<IniWrite> writes = WritesFor(text);
  std::map<std::pair<std::string, std::string>, std::string> expected;  // the last write of each key counts
  for (const IniWrite& write : writes) expected[{Lower(write.section), Lower(write.key)}] = SingleLine(write.value);

  std::string written = ApplyIniWrites(text, writes);
  IniDocument after(written);
  for (const IniWrite& write : writes) {
    std::optional<std::string_view> value = after.Value(write.section, write.key);
    Check(value.has_value(), "a written key is missing");
    Check(*value == expected[{Lower(write.section), Lower(write.key)}], "a written key reads another value");
  }
  for (const std::string& section : sections) {
    Check(!before.HasSection(section) || after.HasSection(section), "a section vanished");
    before.ForEachKey(section, [&](const IniKey& key) {
      if (expected.count({Lower(section), Lower(key.name)})) return;
      Check(after.Value(section, key.name) == key.value, "a key not written changed");
    });
  }
  Check(ApplyIniWrites(written, writes) == written, "writing the same values again changed the text");
}

}  // namespace
}  // namespace websaver

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  websaver::IniDocument document(text);
  std::vector<std::string> sections = websaver::SectionNames(text);
  websaver::ReadEverything(document, sections);
  websaver::CheckWrites(text, document, sections);
  return 0;
}
