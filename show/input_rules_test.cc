/*
 * Table tests for DecideInput: each event kind under several mixes of the five exit settings, and
 * several motion allowances. Each Rules value is copied into a default TSaverSetting, so only
 * those five settings vary.
 */
#include "show/input_rules.h"

#include <gtest/gtest.h>

namespace websaver {
namespace {

// Test defaults of their own: all five are copied into the setting, so TSaverSetting's own
// defaults for them do not matter.
struct Rules {
  bool MouseMove = false, MousePress = true, KeyboardPress = true, ShowCursor = false, OnlyEscKeyExit = false;
};

constexpr InputEvent kKey{InputKind::kKeyPress};
constexpr InputEvent kEscape{InputKind::kKeyPress, /*escape=*/true};
constexpr InputEvent kLeft{InputKind::kLeftButtonPress};
constexpr InputEvent kRight{InputKind::kRightButtonPress};
constexpr InputEvent kMotion{InputKind::kPointerMotion};
constexpr InputEvent kTouch{InputKind::kTouchBegin};
constexpr InputEvent kScreenSaver{InputKind::kScreenSaverRequest};
constexpr InputEvent kOther{InputKind::kOther};

constexpr InputVerdict kNothing{};
constexpr InputVerdict kExit{.attempt_exit = true};
constexpr InputVerdict kExitSwallowed{.attempt_exit = true, .handled = true};
constexpr InputVerdict kTolerate{.use_motion_allowance = true};
constexpr InputVerdict kSwallow{.handled = true};

struct Case {
  const char* rules_name;
  Rules rules;
  InputEvent event;
  // Motions still tolerated. Only a value above 0 is tolerated; 0 and negative values end the
  // show.
  int allowance;
  InputVerdict verdict;
};

TEST(InputRules, DecideByTheExitConditions) {
  const Rules defaults;
  const Rules keyboard_off{.KeyboardPress = false};
  const Rules mouse_press_off{.MousePress = false};
  const Rules mouse_move{.MouseMove = true};
  // The shown cursor blocks every mouse exit even with MouseMove on. A key still exits with
  // KeyboardPress off, since a key exits when ShowCursor or KeyboardPress is set.
  const Rules cursor_shown{.MouseMove = true, .KeyboardPress = false, .ShowCursor = true};
  // OnlyEscKeyExit blocks all mouse exits and every key but Escape.
  const Rules escape_only{.MouseMove = true, .OnlyEscKeyExit = true};
  const Rules escape_only_with_cursor{.ShowCursor = true, .OnlyEscKeyExit = true};
  // A touch acts as a left click but is always handled. Where a click cannot exit, it gives
  // kSwallow, not kNothing. A screen-saver request is always swallowed.
  const Case cases[] = {
      {"defaults", defaults, kKey, 6, kExit},
      {"defaults", defaults, kEscape, 6, kExit},
      {"defaults", defaults, kLeft, 6, kExitSwallowed},
      {"defaults", defaults, kRight, 6, kExitSwallowed},
      {"defaults", defaults, kMotion, 0, kNothing},
      {"defaults", defaults, kTouch, 6, kExitSwallowed},
      {"defaults", defaults, kOther, 6, kNothing},
      {"defaults", defaults, kScreenSaver, 6, kSwallow},
      {"keyboard off", keyboard_off, kKey, 6, kNothing},
      {"keyboard off", keyboard_off, kEscape, 6, kNothing},
      {"keyboard off", keyboard_off, kLeft, 6, kExitSwallowed},
      {"keyboard off", keyboard_off, kTouch, 6, kExitSwallowed},
      {"mouse press off", mouse_press_off, kLeft, 6, kNothing},
      {"mouse press off", mouse_press_off, kRight, 6, kNothing},
      {"mouse press off", mouse_press_off, kTouch, 6, kSwallow},
      {"mouse press off", mouse_press_off, kKey, 6, kExit},
      {"mouse move", mouse_move, kMotion, 6, kTolerate},
      {"mouse move", mouse_move, kMotion, 1, kTolerate},
      {"mouse move", mouse_move, kMotion, 0, kExit},
      {"mouse move", mouse_move, kMotion, -1, kExit},
      {"mouse move", mouse_move, kTouch, 0, kExitSwallowed},
      {"cursor shown", cursor_shown, kKey, 6, kExit},
      {"cursor shown", cursor_shown, kLeft, 6, kNothing},
      {"cursor shown", cursor_shown, kRight, 6, kNothing},
      {"cursor shown", cursor_shown, kTouch, 6, kSwallow},
      {"cursor shown", cursor_shown, kMotion, 0, kNothing},
      {"cursor shown", cursor_shown, kScreenSaver, 6, kSwallow},
      {"escape only", escape_only, kEscape, 6, kExit},
      {"escape only", escape_only, kKey, 6, kNothing},
      {"escape only", escape_only, kLeft, 6, kNothing},
      {"escape only", escape_only, kTouch, 6, kSwallow},
      {"escape only", escape_only, kMotion, 0, kNothing},
      {"escape only", escape_only, kScreenSaver, 6, kSwallow},
      {"escape only, cursor shown", escape_only_with_cursor, kKey, 6, kNothing},
      {"escape only, cursor shown", escape_only_with_cursor, kEscape, 6, kExit},
  };
  for (const Case& c : cases) {
    TSaverSetting setting;
    setting.MouseMove = c.rules.MouseMove;
    setting.MousePress = c.rules.MousePress;
    setting.KeyboardPress = c.rules.KeyboardPress;
    setting.ShowCursor = c.rules.ShowCursor;
    setting.OnlyEscKeyExit = c.rules.OnlyEscKeyExit;
    InputVerdict verdict = DecideInput(c.event, setting, c.allowance);
    // Many cases share a rules name, so the message also gives the event kind, the Escape flag and
    // the allowance.
    EXPECT_EQ(verdict, c.verdict) << c.rules_name << ", event " << static_cast<int>(c.event.kind)
                                  << (c.event.escape ? " (Escape)" : "") << ", allowance " << c.allowance;
  }
}

}  // namespace
}  // namespace websaver
