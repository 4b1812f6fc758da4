#pragma once
// Byte-order swaps for target values; the loader plug-in and the runtime's
// byte-order routines build on them.

#include <cstdint>

namespace surpio::shared {

[[nodiscard]] constexpr std::uint16_t SwapBytes16(std::uint16_t v) noexcept {
  return static_cast<std::uint16_t>((v >> 8) | (v << 8));
}

// Reverses the low three bytes; the top byte of the result is 0.
[[nodiscard]] constexpr std::uint32_t SwapBytes24(std::uint32_t v) noexcept {
  return ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}

[[nodiscard]] constexpr std::uint32_t SwapBytes32(std::uint32_t v) noexcept {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

[[nodiscard]] constexpr std::uint64_t SwapBytes64(std::uint64_t v) noexcept {
  return (static_cast<std::uint64_t>(SwapBytes32(static_cast<std::uint32_t>(v))) << 32) |
         SwapBytes32(static_cast<std::uint32_t>(v >> 32));
}

}  // namespace surpio::shared
