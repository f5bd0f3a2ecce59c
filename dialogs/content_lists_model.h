// The "Pages & Music" tab's decisions, kept apart from its window so that
// they can be tested without a display: the entries of the settings file's
// "Web" and "Music" sections as the file holds them, what each is shown as,
// the edits the tab makes to them, what the monitors other than the primary
// show (WebMonitors), and what OK writes.
//
// An entry is what a person types ("https://example.com/?a=1"); the file
// stores it as a key with every '=' written "**" and its switch as the value.
// Texts handed out for showing are UTF-8 and plain text, never markup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/content_lists.h"
#include "settings/content_section.h"
#include "settings/settings_file.h"

namespace websaver {

// One row of a list, as the tab shows it.
struct ContentRow {
  std::string shown;     // what the show makes of the entry: an address or a full path
  std::string tooltip;   // why it is skipped, or the entry as stored when that differs; empty: none
  bool skipped = false;  // the show never loads it (shown greyed)
  bool on = true;        // its switch

  bool operator==(const ContentRow&) const = default;
};

// One content section's entries, in file order, duplicates kept.
class ContentListModel {
 public:
  // `keys` as read from `section`; `location` says where bare file names are
  // looked for, as the loader looks for them.
  ContentListModel(std::string section, ContentKind kind, std::vector<ContentKey> keys, SettingsLocation location);

  const std::string& Section() const { return section_; }
  std::size_t Size() const { return entries_.size(); }
  ContentRow Row(std::size_t index) const;

  // Appends `typed`, blanks at its ends trimmed, switched on. nullopt when it
  // was added; otherwise a message for a person saying why the settings file
  // cannot hold it (empty, more than one line, a start that reads as a
  // section or a comment, asterisks that would not read back as typed).
  std::optional<std::string> Add(std::string_view typed);
  // The entry at `index` out of the list.
  void Remove(std::size_t index);
  // Swaps the entry at `index` with the one before or after it; false, and
  // nothing moved, when there is none.
  bool MoveUp(std::size_t index);
  bool MoveDown(std::size_t index);
  void SetOn(std::size_t index, bool on);

  // Whether the keys OK would write differ from those read.
  bool Changed() const { return Keys() != read_; }
  // The section's keys as OK writes them: an entry whose switch is as read
  // keeps the value text read ("yes", empty), any other gets "1" or "0".
  std::vector<ContentKey> Keys() const;

 private:
  struct Entry {
    ContentKey read;  // a new entry's reads "1"
    bool on = true;
  };

  std::string section_;
  ContentKind kind_;
  SettingsLocation location_;
  std::vector<ContentKey> read_;
  std::vector<Entry> entries_;
};

// The choices for WebMonitors, each at the index of its value.
inline constexpr std::array<const char*, kMaxWebMonitors + 1> kWebMonitorsChoices = {"Black", "The same pages",
                                                                                     "Pages of their own"};

// The tab's two lists, read from the text of the settings file, its choice
// of what the other monitors show, and whether each page is shown only once
// it is ready (WebPreload).
class ContentTabModel {
 public:
  // `web_monitors` and `web_preload` are the WebMonitors (0 to
  // kMaxWebMonitors) and WebPreload values read at start.
  ContentTabModel(std::string_view settings_text, const SettingsLocation& location, std::int32_t web_monitors,
                  bool web_preload);

  ContentListModel& Web() { return web_; }
  ContentListModel& Music() { return music_; }

  std::int32_t WebMonitors() const { return web_monitors_; }
  // A value outside 0 to kMaxWebMonitors changes nothing.
  void SetWebMonitors(std::int32_t value);

  bool WebPreload() const { return web_preload_; }
  void SetWebPreload(bool on) { web_preload_ = on; }

  // What OK applies to the settings file's text: the section of each list
  // that was changed rewritten (WriteContentSection), the other left alone;
  // WebMonitors and WebPreload written into "Set" (ApplyIniWrites), each
  // when it differs from the value read. Empty when nothing changed. Holds its own copy of what it
  // writes.
  IniTextEdit Edit() const;

 private:
  ContentListModel web_;
  ContentListModel music_;
  std::int32_t web_monitors_read_;
  std::int32_t web_monitors_;
  bool web_preload_read_;
  bool web_preload_;
};

}  // namespace websaver
