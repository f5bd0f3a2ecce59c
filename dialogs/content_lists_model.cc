/*
 * Keeps a settings file's "Web" and "Music" lists as editable entries, each pairing its key as
 * read with a switch, and turns them back into keys and one text edit for OK. ContentListModel
 * checks typed text with ProblemOf before storing it escaped, builds each row through ResolveEntry
 * and NavigationAddress, and compares Keys() with the keys read to tell whether its section must
 * be rewritten. ContentTabModel owns both lists and the WebMonitors and WebPreload values, and
 * Edit returns a closure that applies only the parts that differ from what was read.
 */
#include "dialogs/content_lists_model.h"

#include <string>
#include <utility>

#include "dialogs/config_dialog_model.h"
#include "settings/file_helpers.h"
#include "settings/ini_document.h"
#include "settings/ini_syntax.h"
#include "settings/ini_writer.h"
#include "show/navigation_address.h"

namespace websaver {
namespace {

// IniBool gets true as its second argument; the tests show "1", "yes" and an empty value reading
// as on and "0" as off.
bool SwitchOf(std::string_view value) { return IniBool(value, true); }

std::optional<std::string> ProblemOf(std::string_view entry) {
  if (entry.empty()) return "An empty entry cannot be added.";
  if (entry.find_first_of("\r\n") != std::string_view::npos) return "An entry must be a single line.";
  // Runs after the empty check, so front() always has a character to look at.
  if (entry.front() == '[' || entry.front() == ';') {
    return "An entry cannot begin with \"[\" or \";\": the settings file would read it as a section or a comment.";
  }
  // Refuses any entry that escaping and then unescaping would not give back unchanged; in the
  // tests "?a=*" passes (stored "?a***") while "?x*=1" and a trailing "**" are refused.
  if (UnescapeEquals(EscapeEquals(entry)) != entry) {
    return "An entry cannot hold \"*=\" or \"**\": the settings file stores \"=\" as \"**\" and would read it back "
           "differently.";
  }
  return std::nullopt;
}

}  // namespace

ContentListModel::ContentListModel(std::string section, ContentKind kind, std::vector<ContentKey> keys,
                                   SettingsLocation location)
    : section_(std::move(section)), kind_(kind), location_(std::move(location)), read_(std::move(keys)) {
  // read_ keeps the keys untouched so that Changed() can compare against them; each entry's switch
  // starts as its value parses.
  for (const ContentKey& key : read_) entries_.push_back(Entry{key, SwitchOf(key.value)});
}

ContentRow ContentListModel::Row(std::size_t index) const {
  const Entry& entry = entries_.at(index);
  // The unescaped name is the text a person typed; it labels skipped rows and is compared with the
  // display to decide on a tooltip.
  const std::string typed = UnescapeEquals(entry.read.name);
  ContentRow row;
  row.on = entry.on;
  // ResolveEntry gets a copy, which it may rewrite into what the show loads (the tests' "song.mp3"
  // becomes a path in the program folder); the stored name stays as read.
  std::string loaded = entry.read.name;
  if (!ResolveEntry(loaded, location_)) {
    row.skipped = true;
    row.shown = LabelText(typed);
    row.tooltip = kind_ == ContentKind::kWeb
                      ? "The show skips this entry: it is neither a web address nor an existing file. Web "
                        "addresses need \"http://\" or \"https://\" in front."
                      : "The show skips this entry: it is neither a web address nor an existing file.";
    return row;
  }
  // A schemeless web entry that resolved to an existing directory is shown as that path, not
  // passed through NavigationAddress.
  const bool folder_of_shortcuts =
      kind_ == ContentKind::kWeb && loaded.find("://") == std::string::npos && DirectoryExists(loaded);
  if (folder_of_shortcuts) {
    row.shown = LabelText(loaded);
    row.tooltip = "The show opens the web shortcuts (.url files) in this folder.";
    return row;
  }
  row.shown = LabelText(kind_ == ContentKind::kWeb ? NavigationAddress(loaded) : loaded);
  // No tooltip when display and typed text agree, as with "?a**1" shown and typed as "?a=1".
  if (row.shown != LabelText(typed)) row.tooltip = "Stored as typed: " + LabelText(typed);
  return row;
}

std::optional<std::string> ContentListModel::Add(std::string_view typed) {
  // Trimming comes first, so "  ;comment" is refused for its ';' start.
  const std::string_view entry = TrimBlanks(typed);
  if (std::optional<std::string> problem = ProblemOf(entry)) return problem;
  // The value "1" doubles as the read value, so Keys() writes "1" for a new entry.
  entries_.push_back(Entry{ContentKey{EscapeEquals(entry), "1"}, true});
  return std::nullopt;
}

void ContentListModel::Remove(std::size_t index) {
  // An index past the end is ignored.
  if (index < entries_.size()) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool ContentListModel::MoveUp(std::size_t index) {
  if (index == 0 || index >= entries_.size()) return false;
  std::swap(entries_[index - 1], entries_[index]);
  return true;
}

bool ContentListModel::MoveDown(std::size_t index) {
  if (index + 1 >= entries_.size()) return false;
  std::swap(entries_[index], entries_[index + 1]);
  return true;
}

void ContentListModel::SetOn(std::size_t index, bool on) { entries_.at(index).on = on; }

std::vector<ContentKey> ContentListModel::Keys() const {
  std::vector<ContentKey> keys;
  keys.reserve(entries_.size());
  for (const Entry& entry : entries_) {
    // The read text is kept whenever the switch still means the same: "yes" toggled off and on
    // writes "yes", while "" switched off writes "0".
    const bool as_read = entry.on == SwitchOf(entry.read.value);
    keys.push_back(ContentKey{entry.read.name, as_read ? entry.read.value : (entry.on ? "1" : "0")});
  }
  return keys;
}

ContentTabModel::ContentTabModel(std::string_view settings_text, const SettingsLocation& location,
                                 std::int32_t web_monitors, bool web_preload)
    : web_("Web", ContentKind::kWeb, ReadContentSection(settings_text, "Web"), location),
      music_("Music", ContentKind::kOther, ReadContentSection(settings_text, "Music"), location),
      web_monitors_read_(web_monitors),
      web_monitors_(web_monitors),
      web_preload_read_(web_preload),
      web_preload_(web_preload) {}

void ContentTabModel::SetWebMonitors(std::int32_t value) {
  // Values outside 0 to kMaxWebMonitors leave the choice as it was.
  if (value >= 0 && value <= kMaxWebMonitors) web_monitors_ = value;
}

IniTextEdit ContentTabModel::Edit() const {
  std::vector<std::pair<std::string, std::vector<ContentKey>>> changed;
  // Only lists whose keys differ from those read are written.
  for (const ContentListModel* list : {&web_, &music_}) {
    if (list->Changed()) changed.emplace_back(list->Section(), list->Keys());
  }
  std::vector<IniWrite> keys;
  if (web_monitors_ != web_monitors_read_) keys.push_back({"Set", "WebMonitors", std::to_string(web_monitors_)});
  if (web_preload_ != web_preload_read_) keys.push_back({"Set", "WebPreload", web_preload_ ? "1" : "0"});
  // An empty edit tells the caller there is nothing to write.
  if (changed.empty() && keys.empty()) return {};
  // The closure owns moved copies; it writes the "Set" keys first, then replaces each changed
  // section, so any other section stays as the text holds it when the closure runs.
  return [changed = std::move(changed), keys = std::move(keys)](std::string_view text) {
    std::string result = ApplyIniWrites(text, keys);
    for (const auto& [section, list_keys] : changed) result = WriteContentSection(result, section, list_keys);
    return result;
  };
}

}  // namespace websaver
