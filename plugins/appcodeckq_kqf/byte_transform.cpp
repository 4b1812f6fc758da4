#include "plugins/appcodeckq_kqf/byte_transform.h"

#include <array>

namespace surpio::codec {

namespace {

// The transformation, the only place that defines it:
//   T(b) = rotate_left_8(b xor 0xA7, 3) + 0x5C   (mod 256)
// Each step (xor with a constant, rotation, adding a constant mod 256) is a
// bijection on byte values, so T is one; the inverse undoes the steps in
// reverse order. Changing any constant makes every existing package
// unreadable.
constexpr std::uint8_t kXor = 0xA7;
constexpr unsigned kRotate = 3;
constexpr std::uint8_t kAdd = 0x5C;

constexpr std::uint8_t Forward(std::uint8_t b) {
  const unsigned x = static_cast<std::uint8_t>(b ^ kXor);
  const unsigned rotated = ((x << kRotate) | (x >> (8 - kRotate))) & 0xFFu;
  return static_cast<std::uint8_t>(rotated + kAdd);
}

constexpr std::uint8_t Backward(std::uint8_t b) {
  const unsigned x = static_cast<std::uint8_t>(b - kAdd);
  const unsigned rotated = ((x >> kRotate) | (x << (8 - kRotate))) & 0xFFu;
  return static_cast<std::uint8_t>(rotated ^ kXor);
}

using TTable = std::array<std::uint8_t, 256>;

constexpr TTable MakeTable(std::uint8_t (*fn)(std::uint8_t)) {
  TTable table{};
  for (unsigned b = 0; b < 256; ++b) table[b] = fn(static_cast<std::uint8_t>(b));
  return table;
}

constexpr TTable kForward = MakeTable(Forward);
constexpr TTable kBackward = MakeTable(Backward);

constexpr bool IsInversePair() {
  for (unsigned b = 0; b < 256; ++b) {
    if (kBackward[kForward[b]] != b) return false;
  }
  return true;
}
static_assert(IsInversePair(), "the byte transformation must be a bijection");

}  // namespace

std::uint8_t TransformByte(std::uint8_t plain) noexcept { return kForward[plain]; }

std::uint8_t UntransformByte(std::uint8_t stored) noexcept { return kBackward[stored]; }

void TransformBytes(std::span<std::uint8_t> bytes) noexcept {
  for (std::uint8_t& b : bytes) b = kForward[b];
}

void UntransformBytes(std::span<std::uint8_t> bytes) noexcept {
  for (std::uint8_t& b : bytes) b = kBackward[b];
}

}  // namespace surpio::codec
