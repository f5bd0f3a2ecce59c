#include "show/input_rules.h"

namespace websaver {

InputVerdict DecideInput(const InputEvent& event, const TSaverSetting& setting, std::int32_t motion_allowance) {
  const bool mouse_may_exit = !setting.ShowCursor && !setting.OnlyEscKeyExit;
  switch (event.kind) {
    case InputKind::kKeyPress:
      // A key that ends the show still reaches the page.
      if (setting.OnlyEscKeyExit) return {.attempt_exit = event.escape};
      return {.attempt_exit = setting.ShowCursor || setting.KeyboardPress};
    case InputKind::kScreenSaverRequest:
      return {.handled = true};
    case InputKind::kPointerMotion:
      if (!mouse_may_exit || !setting.MouseMove) return {};
      if (motion_allowance > 0) return {.use_motion_allowance = true};
      return {.attempt_exit = true};
    case InputKind::kLeftButtonPress:
    case InputKind::kRightButtonPress:
      // A click that ends the show never reaches the page, whatever the
      // password prompt answers.
      if (!mouse_may_exit || !setting.MousePress) return {};
      return {.attempt_exit = true, .handled = true};
    case InputKind::kTouchBegin: {
      // A tap that reached the page could follow a link or open a window
      // over the show: every touch is taken as meant for the show itself.
      InputVerdict verdict = DecideInput({InputKind::kLeftButtonPress}, setting, motion_allowance);
      verdict.handled = true;
      return verdict;
    }
    case InputKind::kOther:
      return {};
  }
  return {};
}

}  // namespace websaver
