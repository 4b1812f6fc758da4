/*
 * Pure functions that settle an output page's state without touching widgets. Each takes plain
 * integers and returns a value, so they can run in any order.
 */
#include "desktop/pages/output_rules.h"

#include <algorithm>

#include "desktop/shell/items/edit_rules.h"

namespace surpio::desk {

// Example: type 3 with PWM (2) gives false, type 4 with PWM gives true, and type 7 with
// proportional gives false.
bool FunctionAllowed(std::int32_t type, std::int32_t function) noexcept {
  if (function < 0) return false;
  switch (type) {
    case 1:
    case 2:
      return true;
    case 3:
      return function == kFuncRelay || function == kFuncProportional;
    case 4:
      return function != kFuncProportional;
    default:
      return function == kFuncRelay;
  }
}

std::int32_t CoerceFunction(std::int32_t type, std::int32_t function) noexcept {
  // Example: type 3 asked for PWM (2) gets relay (0).
  return FunctionAllowed(type, function) ? function : kFuncRelay;
}

std::int32_t ShownFunction(std::int64_t set, std::int64_t received) noexcept {
  // Example: received 3 shows function 2 (PWM), while received 0 or below shows the set one. The
  // clamp keeps a 64-bit value from wrapping in the 32-bit cast.
  const std::int64_t shown = received < 1 ? set : received - 1;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(shown, INT32_MIN, INT32_MAX));
}

TOutputPanels PanelsOf(std::int32_t shownFunction) noexcept {
  const bool relay = shownFunction == kFuncRelay;
  const bool pwm = shownFunction == kFuncPWM;
  TOutputPanels panels;
  panels.MaxPower = !relay;
  panels.Relay1 = relay;
  panels.Relay2 = relay || pwm;
  panels.Relay3 = relay;
  panels.Relay4 = relay;
  panels.PWM = pwm;
  panels.Inverted = relay || pwm;
  panels.FullPower = !relay;
  panels.Relay2BelowPWM = pwm;
  return panels;
}

std::int64_t CountDownSeconds(std::int64_t value) noexcept {
  // Example: -1 gives 0 and -5 gives 4. Adding 1 before negating keeps INT64_MIN from overflowing.
  return value >= 0 ? value : -(value + 1);
}

std::int32_t MaxPowerOfType(std::int64_t type) noexcept {
  switch (type) {
    case 0:
      return TEditLimits::FOutputPowerMax0;
    case 1:
    case 2:
    case 4:
      return TEditLimits::FOutputPowerMax124;
    case 3:
      return TEditLimits::FOutputPowerMax3;
    default:
      // Any type outside 0 to 4, negative ones included, gets the edit limits' minimum as its
      // maximum.
      return TEditLimits::FOutputPowerMin;
  }
}

TOutputPowers OrderedPowers(TOutputPowers powers) noexcept {
  // Only Min moves: Max 500 with Min 700 becomes Min 500, and Power is left as it was.
  powers.Min = std::min(powers.Min, powers.Max);
  return powers;
}

}  // namespace surpio::desk
