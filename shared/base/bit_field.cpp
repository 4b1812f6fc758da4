/*
 * Reads and writes bit fields inside a little-endian container of up to 8 bytes. PlaceField turns
 * size, position, width and byte order into a container size, shift and mask. The getter loads the
 * container with LoadLe, shifts and masks it. The setter does the same and stores the result back
 * with StoreLe. Copy is a get from one buffer followed by a set into another with the same
 * placement.
 */
#include "shared/base/bit_field.h"

#include <algorithm>
#include <optional>

#include "shared/base/byte_order.h"

namespace surpio::shared {

namespace {

struct TFieldPlace {
  std::size_t ContainerSize;
  unsigned Shift;
  std::uint64_t Mask;
};

// Where the field sits in its little-endian container; nullopt when it does
// not lie inside it (a position or width beyond what the container holds).
std::optional<TFieldPlace> PlaceField(std::size_t size, std::uint32_t bitPos,
                                      std::uint32_t bitWidth, bool bigEndian) noexcept {
  // The container is as large as the field needs, never more than 8 bytes: size 2 with position 3
  // and width 12 ends at bit 15, giving a 2-byte container.
  const std::size_t container =
      std::min<std::size_t>(8, std::max(size, BitFieldByteSize(bitPos, bitWidth)));
  const std::uint64_t containerBits = container * 8;
  if (bitWidth == 0 || bitWidth > 64 || bitPos >= containerBits) return std::nullopt;
  std::uint64_t shift = bitPos;
  if (bigEndian) {
    if (static_cast<std::uint64_t>(bitPos) + bitWidth > containerBits) return std::nullopt;
    // Big-endian counts the position from the top: in a 1-byte container, position 0 and width 3
    // give shift 8-0-3 = 5, the three highest bits.
    shift = containerBits - bitPos - bitWidth;
  }
  // Width 64 needs its own mask because shifting 1 left by 64 is undefined.
  const std::uint64_t mask = bitWidth == 64 ? ~0ull : (1ull << bitWidth) - 1;
  return TFieldPlace{container, static_cast<unsigned>(shift), mask};
}

}  // namespace

std::size_t BitFieldByteSize(std::uint32_t bitPos, std::uint32_t bitWidth) noexcept {
  const std::uint64_t end = static_cast<std::uint64_t>(bitPos) + bitWidth;
  if (end < 8) return 1;
  if (end < 16) return 2;
  if (end < 32) return 4;
  return 8;
}

std::int32_t GetBitField(std::span<const std::uint8_t> buffer, std::size_t size,
                         std::uint32_t bitPos, std::uint32_t bitWidth, bool bigEndian) noexcept {
  const auto place = PlaceField(size, bitPos, bitWidth, bigEndian);
  if (!place) return 0;
  const std::uint64_t container = LoadLe(buffer, place->ContainerSize);
  // Only the low 32 bits survive, so a 32-bit field with its top bit set comes back negative.
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>((container >> place->Shift) & place->Mask));
}

void SetBitField(std::int32_t value, std::size_t size, std::uint32_t bitPos, std::uint32_t bitWidth,
                 bool bigEndian, std::span<std::uint8_t> buffer) noexcept {
  const auto place = PlaceField(size, bitPos, bitWidth, bigEndian);
  if (!place) return;
  // Sign extension matters only for fields wider than 32 bits, whose upper bits then repeat the
  // value's sign.
  const auto extended = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  const std::uint64_t fieldMask = place->Mask << place->Shift;
  std::uint64_t container = LoadLe(buffer, place->ContainerSize);
  // Clearing the field's bits before or-ing in the masked value keeps every neighbouring bit of
  // the container.
  container = (container & ~fieldMask) | ((extended & place->Mask) << place->Shift);
  StoreLe(container, place->ContainerSize, buffer);
}

void CopyBitField(std::span<const std::uint8_t> source, std::size_t size, std::uint32_t bitPos,
                  std::uint32_t bitWidth, bool bigEndian, std::span<std::uint8_t> target) noexcept {
  SetBitField(GetBitField(source, size, bitPos, bitWidth, bigEndian), size, bitPos, bitWidth,
              bigEndian, target);
}

}  // namespace surpio::shared
