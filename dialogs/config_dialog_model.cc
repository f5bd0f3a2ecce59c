/*
 * Turns a loaded settings record into the view the settings dialog opens with, and on OK copies
 * the controls back into that same record through the same box-to-setting table before
 * WriteSettings saves it where the constructor was told. The free functions prepare text for
 * labels, links, captions and the read-me memo. ReadReadme reads the read-me's first bytes from
 * disk, and WindowDrag keeps the pressed point that a backdrop drag needs between pointer events.
 */
#include "dialogs/config_dialog_model.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "core/display_text.h"
#include "core/percent_encoding.h"
#include "core/web_links.h"
#include "settings/file_helpers.h"
#include "settings/settings_file.h"
#include "settings/whole_number.h"

namespace websaver {
namespace {

constexpr int kFirstRowTop = 48;
constexpr int kSecondRowTop = 63;
// A Website value beginning with this (in any letter case) is shown without it.
constexpr std::string_view kHttpPrefix = "http://";
// Counted in UTF-8 characters, not bytes, so the cut never splits one.
constexpr std::size_t kWebsiteShownCharacters = 100;

bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// The first `count` characters of UTF-8 `text`.
std::string FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  // Each pass steps over one lead byte and its continuation bytes: with count 2 on the bytes 61 C3
  // A9 62, end goes to 1, then past C3 A9 to 3, where the loop stops.
  for (std::size_t characters = 0; end < text.size(); ++characters) {
    if (characters == count) break;
    ++end;
    while (end < text.size() && IsContinuationByte(static_cast<unsigned char>(text[end]))) ++end;
  }
  return std::string(text.substr(0, end));
}

// Cuts off a UTF-8 character that the end of `bytes` splits, when the rest
// is valid UTF-8; text in another encoding is left alone.
void DropSplitCharacter(std::string& bytes) {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if (IsContinuationByte(c)) continue;
    // The byte count the lead byte announces. Bytes ending in a lone C3 give length 2 at back 1,
    // so that byte goes; bytes ending in C3 A9 give length 2 at back 2, so the character stays
    // whole.
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // Requiring the rest to be valid UTF-8 keeps a final high byte of another encoding, where it
    // is a whole character, from being cut.
    if (length > back && IsValidUtf8(std::string_view(bytes).substr(0, bytes.size() - back))) {
      bytes.resize(bytes.size() - back);
    }
    return;
  }
}

std::int32_t Saturate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

ConfigDialogModel::ConfigDialogModel(TSaverSetting& setting, SettingsLocation location,
                                     std::optional<std::string> readme)
    : setting_(setting), location_(std::move(location)) {
  const TSaverSetting& s = setting_;
  view_.title = LabelText(s.ScrName);
  view_.window_title = std::string(kConfigWindowText) + " - " + view_.title;

  view_.author = {LabelText(s.Author), "", false, kFirstRowTop};
  view_.website = {LabelText(s.Website), s.Website, true, kSecondRowTop};
  if (TextPos(kHttpPrefix, view_.website.text) == 1) {
    view_.website.text =
        FirstCharacters(std::string_view(view_.website.text).substr(kHttpPrefix.size()), kWebsiteShownCharacters);
  }
  // With both a mail address and a website, the author's name becomes the mail link. With mail
  // only, the second row shows the address as that link. With neither, the author moves down.
  // website.link stays true in each case, even when the row is empty.
  if (!s.ScrEmail.empty() && !s.Website.empty()) {
    view_.author.link = true;
    view_.author.hint = "mailto:" + s.ScrEmail;
  } else if (!s.ScrEmail.empty()) {
    view_.website.hint = "mailto:" + s.ScrEmail;
    view_.website.text = LabelText(s.ScrEmail);
  } else if (s.Website.empty()) {
    // The author's name takes the empty second row.
    view_.author.top = kSecondRowTop;
  }

  view_.maker_texts_visible = !s.HideQuorvelText;
  if (readme) view_.readme = ReadmeText(*readme);
  // The read-me tab stays hidden when its text is empty, which leaves every tab hidden while
  // active_page still names the read-me page.
  if (s.NoUserSetting) {
    view_.option_tabs_visible = false;
    view_.readme_tab_visible = !view_.readme.empty();
    view_.active_page = kReadmePage;
  }

  // Accept runs this table the other way, so every pair in it is both shown and stored.
  for (const BoxSetting& pair : kBoxSettings) view_.controls.*pair.box = s.*pair.setting;
  view_.controls.WebIntervalSpin = ClampWebInterval(s.WebInterval);
  // PlayMusicCheck is hidden without music, and may be only for now (a drive
  // not mounted): it still holds PlayMusic, so that OK writes back what was
  // read.
  view_.play_music_visible = !s.Music.empty();
}

std::optional<std::string> ConfigDialogModel::Accept(const ConfigControls& controls, const IniTextEdit& also) {
  for (const BoxSetting& pair : kBoxSettings) setting_.*pair.setting = controls.*pair.box;
  setting_.WebInterval = ClampWebInterval(controls.WebIntervalSpin);
  return WriteSettings(setting_, location_, also);
}

std::string SaveFailureText(std::string_view file, std::string_view reason) {
  return "Unable to write to " + LabelText(file) + "\n\n" + LabelText(reason);
}

bool InputBoxesEnabled(const ConfigControls& controls) { return !controls.ShowCursorCheck && !controls.EscKeyCheck; }

std::int32_t ClampWebInterval(std::int32_t value) { return std::clamp(value, kWebIntervalMin, kWebIntervalMax); }

std::int32_t WebIntervalOfText(std::string_view text) {
  return ClampWebInterval(ParseWholeNumber(text).value_or(kWebIntervalMin));
}

std::optional<std::string> LinkToOpen(std::string_view hint) {
  std::optional<std::string> link = OpenableLink(hint);
  if (!link) return std::nullopt;
  std::string target;
  // Runs on OpenableLink's result, so mailto: tails are already gone. Any control byte refuses the
  // whole link, while blanks and bytes from 0x80 are encoded one by one, so the UTF-8 é of "café"
  // becomes %C3%A9.
  for (char ch : *link) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (c == ' ' || c >= 0x80) {
      AppendPercentEncoded(target, c);
    } else {
      target += ch;
    }
  }
  return target;
}

std::string MnemonicCaption(std::string_view caption) {
  std::string mnemonic;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // A lone '&' becomes GTK's '_', a pair becomes one literal '&', and a trailing '&' is dropped,
    // so "&&&x" gives "&_x".
    if (caption[i] == '&') {
      if (i + 1 == caption.size()) break;
      if (caption[i + 1] == '&') {
        mnemonic += '&';
        ++i;
      } else {
        mnemonic += '_';
      }
    } else if (caption[i] == '_') {
      mnemonic += "__";
    } else {
      mnemonic += caption[i];
    }
  }
  return mnemonic;
}

std::string LabelText(std::string_view bytes) {
  std::string text = DisplayText(bytes);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

std::string ReadmeText(std::string_view bytes) {
  // The text is cut at the first NUL before conversion, and a CR takes a following LF with it, so
  // "one\r\r\ntwo" gives "one\n\ntwo".
  const std::string text = DisplayText(bytes.substr(0, bytes.find('\0')));
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines += text[i];
    }
  }
  return lines;
}

std::optional<std::string> ReadReadme(const std::string& installation_folder) {
  const std::string path = installation_folder + "readme.txt";
  if (path.find('\0') != std::string::npos) return std::nullopt;
  // O_NONBLOCK keeps a FIFO from blocking the open; only regular files count.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    bytes.emplace(kReadmeLimit, '\0');
    std::size_t length = 0;
    while (length < kReadmeLimit) {
      const ssize_t n = read(fd, bytes->data() + length, kReadmeLimit - length);
      // An interrupted read is retried; any other error drops what was read and yields nullopt.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        bytes.reset();
        break;
      }
      if (n == 0) break;
      length += static_cast<std::size_t>(n);
    }
    if (bytes) {
      bytes->resize(length);
      if (length == kReadmeLimit) DropSplitCharacter(*bytes);
    }
  }
  close(fd);
  return bytes;
}

void WindowDrag::MouseDown(std::int32_t x, std::int32_t y) {
  dragging_ = true;
  pressed_ = {x, y};
}

std::optional<WindowDrag::Point> WindowDrag::MouseMove(std::int32_t left, std::int32_t top, std::int32_t x,
                                                       std::int32_t y) const {
  if (!dragging_) return std::nullopt;
  // The window moves by the pointer's offset from the pressed point. Pressed at (50, 8) with the
  // window at (100, 100), the pointer at (60, 5) gives (110, 97). The 64-bit sums keep extreme
  // inputs from overflowing before Saturate.
  return Point{Saturate(std::int64_t{left} + x - pressed_.x), Saturate(std::int64_t{top} + y - pressed_.y)};
}

}  // namespace websaver
