// The settings dialog's decisions, kept apart from its window so that they
// can be tested without a display: which setting each control shows, how the
// exit-condition boxes enable one another, what OK stores and writes, what
// the labels at the top show and where their links lead, the read-me text,
// and the drag of the window by its backdrop. TDistributeConfigForm builds
// the GTK widgets and binds them to this.
//
// Texts from the settings file are bytes in any encoding; every text this
// model hands out for showing is UTF-8 (DisplayText) and is meant to be shown
// as plain text, never as markup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/saver_setting.h"
#include "settings/settings_file.h"

namespace websaver {

// The spin box's range for WebInterval, in seconds.
inline constexpr std::int32_t kWebIntervalMin = 1;
inline constexpr std::int32_t kWebIntervalMax = 10000;

// How much of readme.txt the dialog reads: enough for any read-me, little
// enough that a huge or binary file cannot stall the dialog.
inline constexpr std::size_t kReadmeLimit = 64 * 1024;

// The window's text before the saver's name; also the caption of the
// dialog's message boxes.
inline constexpr char kConfigWindowText[] = "Web Saver Setting";

// The tab pages, in their order.
enum ConfigPage : int { kOptionsPage = 0, kExitConditionsPage = 1, kReadmePage = 2 };

// The states of the controls that edit settings, named after the controls;
// the initial values are the states the controls are made with.
struct ConfigControls {
  bool WebShuffleRadio = false;  // WebNormalizeRadio is selected exactly when this is not
  bool WebOfflineCheck = false;
  bool WebHideScrollBarCheck = true;
  bool WebFlatBorderCheck = true;
  bool WebStopPopupCheck = true;
  std::int32_t WebIntervalSpin = 10;
  bool WebStatusCheck = true;
  bool PlayMusicCheck = true;
  bool MouseMoveCheck = false;
  bool MousePressCheck = false;
  bool KeyboardCheck = false;
  bool ShowCursorCheck = false;
  bool EscKeyCheck = false;

  bool operator==(const ConfigControls&) const = default;
};

// A box of the dialog and the setting it edits. The dialog shows each
// setting in its box and OK stores each box in its setting through the one
// table below; WebIntervalSpin, a number pulled into its range, is the one
// control outside it.
struct BoxSetting {
  bool ConfigControls::*box;
  bool TSaverSetting::*setting;
};
inline constexpr BoxSetting kBoxSettings[] = {
    {&ConfigControls::WebShuffleRadio, &TSaverSetting::WebRandom},
    {&ConfigControls::WebOfflineCheck, &TSaverSetting::WebOffline},
    {&ConfigControls::WebHideScrollBarCheck, &TSaverSetting::WebHideScrollBar},
    {&ConfigControls::WebFlatBorderCheck, &TSaverSetting::WebFlatBorder},
    {&ConfigControls::WebStopPopupCheck, &TSaverSetting::WebStopPopup},
    {&ConfigControls::WebStatusCheck, &TSaverSetting::WebShowStatus},
    {&ConfigControls::PlayMusicCheck, &TSaverSetting::PlayMusic},
    {&ConfigControls::MouseMoveCheck, &TSaverSetting::MouseMove},
    {&ConfigControls::MousePressCheck, &TSaverSetting::MousePress},
    {&ConfigControls::KeyboardCheck, &TSaverSetting::KeyboardPress},
    {&ConfigControls::ShowCursorCheck, &TSaverSetting::ShowCursor},
    {&ConfigControls::EscKeyCheck, &TSaverSetting::OnlyEscKeyExit},
};

// One label of the framed rows at the top of the dialog.
struct ConfigLabel {
  std::string text;   // shown: UTF-8, one line
  std::string hint;   // its tooltip and link target, as the settings give it; empty: none
  bool link = false;  // shown as a link: underlined, in the link colour, with a hand pointer
  int top = 0;        // its top on the window, in pixels

  bool operator==(const ConfigLabel&) const = default;
};

// Everything the dialog shows when it opens.
struct ConfigView {
  std::string window_title;         // "Web Saver Setting - " and ScrName
  std::string title;                // title_label: ScrName
  ConfigLabel author;               // AuthorLabel
  ConfigLabel website;              // WebsiteLabel
  bool maker_texts_visible = true;  // CaptionLabel, _Textquorvel and _TextWebsite
  bool option_tabs_visible = true;  // the tabs "Options", "Exit Conditions" and "Pages & Music"
  bool readme_tab_visible = true;   // the tab "Readme"
  int active_page = kOptionsPage;   // may be a hidden page, when every tab is hidden
  bool play_music_visible = false;  // PlayMusicCheck; set from PlayMusic, shown or not
  std::string readme;               // Memo1's text, lines ending in '\n'
  ConfigControls controls;
};

class ConfigDialogModel {
 public:
  // `setting` is the record loaded at start; it must outlive the model, and
  // Accept changes it. `location` is where it was read from and where Accept
  // writes it (its SaveFile). `readme` holds the first bytes of the
  // installation folder's readme.txt (see ReadReadme), nullopt when there is
  // none.
  ConfigDialogModel(TSaverSetting& setting, SettingsLocation location, std::optional<std::string> readme);

  // What the dialog shows when it opens, filled from the record as it was
  // when the model was made.
  const ConfigView& View() const { return view_; }

  // Where the settings were read from and where OK saves them.
  const SettingsLocation& Location() const { return location_; }

  // OK: copies the controls into the record (PlayMusic too while its box is
  // hidden, where it holds the value read; WebInterval pulled into its range)
  // and writes the record, with the further change `also`, to the save file
  // (WriteSettings). Returns nullopt when the file was written, else why not;
  // the record keeps the controls' values either way.
  std::optional<std::string> Accept(const ConfigControls& controls, const IniTextEdit& also = {});

 private:
  TSaverSetting& setting_;
  SettingsLocation location_;
  ConfigView view_;
};

// What the dialog says when OK cannot write `file`, for `reason` (what
// WriteSettings returned): plain UTF-8 text.
std::string SaveFailureText(std::string_view file, std::string_view reason);

// The exit-condition rule: "Mouse Move Event", "Mouse Button Press" and
// "Keyboard Button Press" are enabled together, exactly when neither the
// cursor box nor the Escape box is checked. The two are never disabled, and a
// disabled box keeps its state.
bool InputBoxesEnabled(const ConfigControls& controls);

// `value` pulled into kWebIntervalMin to kWebIntervalMax.
std::int32_t ClampWebInterval(std::int32_t value);

// The spin box's value for the text in it: the text read as a whole number
// (as the settings file reads numbers), pulled into range; a text that is not
// a whole number counts as the lower bound.
std::int32_t WebIntervalOfText(std::string_view text);

// What a click on a label with link target `hint` opens: what OpenableLink
// makes of it (http: and https: links, mailto: links cut to their address)
// when that holds no control character, with its spaces and non-ASCII bytes
// percent-encoded; nullopt for anything else, since the target comes from a
// settings file that may have been downloaded.
std::optional<std::string> LinkToOpen(std::string_view hint);

// A caption in the form the dialog's captions are given in ("&OK": the
// ampersand marks the access key, "&&" shows one ampersand) turned into GTK's
// mnemonic form ("_OK"; a '_' of the text doubled).
std::string MnemonicCaption(std::string_view caption);

// Settings text fit for a one-line label or tooltip: UTF-8, control
// characters made blanks.
std::string LabelText(std::string_view bytes);

// The read-me text for the memo from the file's first bytes: taken up to the
// first NUL byte, as text files are read there, made UTF-8, and with its line
// breaks (CR LF, CR or LF) made '\n'.
std::string ReadmeText(std::string_view bytes);

// The first kReadmeLimit bytes of installation_folder + "readme.txt", nullopt
// when that is not a regular file or cannot be read. A UTF-8 character cut in
// two by the limit is dropped.
std::optional<std::string> ReadReadme(const std::string& installation_folder);

// Dragging the window by its backdrop: a button press on the backdrop starts
// a drag, moves of the pointer then move the window so that the pointer stays
// over the point pressed, and a release ends it.
class WindowDrag {
 public:
  struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
  };

  // Image1MouseDown, any button, at (x, y) on the backdrop.
  void MouseDown(std::int32_t x, std::int32_t y);
  // Image1MouseMove at (x, y) on the backdrop, while the window's top left
  // corner is at (left, top) on the screen: the window's new top left corner
  // while a drag is on, else nullopt.
  std::optional<Point> MouseMove(std::int32_t left, std::int32_t top, std::int32_t x, std::int32_t y) const;
  // Image1MouseUp, any button.
  void MouseUp() { dragging_ = false; }

  bool Dragging() const { return dragging_; }

 private:
  bool dragging_ = false;
  Point pressed_;
};

}  // namespace websaver
