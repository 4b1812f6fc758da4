#pragma once
// The roles that see a window item, as a set of flags and as comma text.

#include <cstdint>
#include <string>
#include <string_view>

namespace surpio::shared {

enum TWindowItemVisibilityFlag : std::uint8_t {
  wvDeveloperAdmin = 0,
  wvDeveloper = 1,
  wvTesterAdmin = 2,
  wvTester = 3,
  wvManagerAdmin = 4,
  wvManager = 5,
  wvServiceAdmin = 6,
  wvService = 7
};

// One bit per flag, bit number = flag value.
using TWindowItemVisibility = std::uint8_t;

[[nodiscard]] constexpr TWindowItemVisibility VisibilityBit(
    TWindowItemVisibilityFlag flag) noexcept {
  return static_cast<TWindowItemVisibility>(1u << flag);
}

// The set flags in bit order, comma separated, by their names without "wv"
// ("Developer,Service").
[[nodiscard]] std::string VisibilityToText(TWindowItemVisibility set);
// Splits comma text (commas and blanks separate, double quotes allowed) and
// sets the bit of every item that names a flag, ignoring letter case; other
// items are ignored.
[[nodiscard]] TWindowItemVisibility TextToVisibility(std::string_view text);

}  // namespace surpio::shared
