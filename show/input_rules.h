// Which input ends the show. Every key press, button press, touch and
// pointer motion is put to DecideInput before it is dispatched; the show
// acts on the verdict.
#pragma once

#include <cstdint>

#include "settings/saver_setting.h"

namespace websaver {

enum class InputKind {
  kKeyPress,
  kLeftButtonPress,
  kRightButtonPress,
  kPointerMotion,
  // A finger put on a touch screen: a left click for the exit rules, but
  // never dispatched, even where the rules leave clicks to the pages.
  kTouchBegin,
  // A request to start the screen saver while the show runs.
  kScreenSaverRequest,
  // Everything else: other buttons, double clicks, the wheel, releases.
  kOther,
};

struct InputEvent {
  InputKind kind = InputKind::kOther;
  // For key presses: the Escape key, with or without modifiers.
  bool escape = false;
};

struct InputVerdict {
  // Ask for the password and end the show if allowed.
  bool attempt_exit = false;
  // Use up one tolerated pointer motion instead.
  bool use_motion_allowance = false;
  // Keep the event from being dispatched.
  bool handled = false;

  friend bool operator==(const InputVerdict&, const InputVerdict&) = default;
};

// Pointer motions tolerated after each refill before one ends the show.
inline constexpr std::int32_t kMouseMoveAllowance = 6;

// The exit rules: MouseMove, MousePress, KeyboardPress, ShowCursor and
// OnlyEscKeyExit of `setting`, and how many motions are still tolerated.
InputVerdict DecideInput(const InputEvent& event, const TSaverSetting& setting, std::int32_t motion_allowance);

}  // namespace websaver
