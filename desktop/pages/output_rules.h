#pragma once
// The rules of an output's settings that need no control: which functions
// an output type allows, which function is shown, which panels a function
// uses, the count-down texts and the power limits. No Qt.

#include <cstdint>

namespace surpio::desk {

// Output functions as the device numbers them.
inline constexpr std::int32_t kFuncRelay = 0;
inline constexpr std::int32_t kFuncProportional = 1;
inline constexpr std::int32_t kFuncPWM = 2;
inline constexpr std::int32_t kFuncSineDriver = 3;

// Whether an output of the type may take the function: types 1 and 2 every
// function, type 3 relay and proportional, type 4 all but proportional,
// any other type relay only. A negative function is never allowed.
[[nodiscard]] bool FunctionAllowed(std::int32_t type, std::int32_t function) noexcept;
// The function, or relay where the type does not allow it.
[[nodiscard]] std::int32_t CoerceFunction(std::int32_t type, std::int32_t function) noexcept;
// A function the device reports as running (received - 1, when received is
// 1 or more) wins over the set one.
[[nodiscard]] std::int32_t ShownFunction(std::int64_t set, std::int64_t received) noexcept;

// Which parts of the page a shown function uses.
struct TOutputPanels {
  bool MaxPower = false;        // every function but relay
  bool Relay1 = false;          // on-delay: relay
  bool Relay2 = false;          // off-delay: relay and PWM
  bool Relay3 = false;          // prepend count: relay
  bool Relay4 = false;          // duplicate: relay
  bool PWM = false;             // PWM settings: PWM
  bool Inverted = false;        // relay and PWM
  bool FullPower = false;       // every function but relay
  bool Relay2BelowPWM = false;  // the off-delay moves below the PWM panel
};
[[nodiscard]] TOutputPanels PanelsOf(std::int32_t shownFunction) noexcept;

// A relay count-down's seconds: v itself from 0 up, -v - 1 below (the
// device counts a stopped timer down from -1).
[[nodiscard]] std::int64_t CountDownSeconds(std::int64_t value) noexcept;

// The highest connected power (hundredths of a kW) for the output type.
[[nodiscard]] std::int32_t MaxPowerOfType(std::int64_t type) noexcept;

// The three powers of an output in hundredths of a kW.
struct TOutputPowers {
  std::int32_t Power = 0;
  std::int32_t Max = 0;
  std::int32_t Min = 0;
};
// min <= max, so a stored minimum never passes the maximum.
[[nodiscard]] TOutputPowers OrderedPowers(TOutputPowers powers) noexcept;

}  // namespace surpio::desk
