/*
 * Implements the bounds-checked cursor. Every read goes through Take, Seek, or the LEB128 and
 * string scanners, each of which checks the remaining bytes first and calls Fail on a shortfall
 * instead of moving. Fail records the position only for the first failure. Once the cursor has
 * failed, every later call returns 0 or an empty result without moving.
 */
#include "shared/base/byte_cursor.h"

#include "shared/base/byte_order.h"

namespace surpio::shared {

TByteCursor::TByteCursor(std::span<const std::uint8_t> data, bool bigEndian,
                         std::size_t position) noexcept
    : FData(data), FPosition(0), FBigEndian(bigEndian) {
  Seek(position);
}

void TByteCursor::Fail() noexcept {
  if (!FFailed) FFailedAt = FPosition;
  FFailed = true;
}

void TByteCursor::Seek(std::size_t position) noexcept {
  if (FFailed) return;
  if (position > FData.size()) {
    Fail();
    return;
  }
  FPosition = position;
}

void TByteCursor::Skip(std::size_t count) noexcept { (void)Take(count); }

std::span<const std::uint8_t> TByteCursor::Take(std::size_t count) noexcept {
  // FPosition never passes the data size, so the subtraction cannot underflow, and comparing this
  // way avoids overflow in position + count.
  if (FFailed || count > FData.size() - FPosition) {
    Fail();
    return {};
  }
  const auto result = FData.subspan(FPosition, count);
  FPosition += count;
  return result;
}

std::uint64_t TByteCursor::UInt(std::size_t size) noexcept {
  // Unsupported sizes still advance the cursor or fail, so a sequence of sized reads stays in
  // step.
  if (size != 1 && size != 2 && size != 3 && size != 4 && size != 8) {
    Skip(size);
    return 0;
  }
  return LoadUnsigned(Take(size), size, FBigEndian);
}

std::uint8_t TByteCursor::U8() noexcept { return static_cast<std::uint8_t>(UInt(1)); }
std::uint16_t TByteCursor::U16() noexcept { return static_cast<std::uint16_t>(UInt(2)); }
std::uint32_t TByteCursor::U32() noexcept { return static_cast<std::uint32_t>(UInt(4)); }
std::uint64_t TByteCursor::U64() noexcept { return UInt(8); }

std::uint64_t TByteCursor::Leb128(bool signExtend) noexcept {
  std::uint64_t value = 0;
  unsigned shift = 0;
  const std::size_t start = FPosition;
  while (!FFailed) {
    if (FPosition >= FData.size()) {
      // The position returns to the value's first byte, so FailedAt points at the start of the
      // truncated value.
      FPosition = start;
      Fail();
      return 0;
    }
    const std::uint8_t byte = FData[FPosition++];
    // Bytes beyond bit 64 are still consumed but their bits are dropped, keeping only the low 64
    // bits.
    if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    shift += 7;
    if ((byte & 0x80) == 0) {
      // Bit 0x40 of the last byte fills the higher bits: the single byte 0x7F gives shift 7 and
      // reads as -1.
      if (signExtend && shift < 64 && (byte & 0x40) != 0) value |= ~std::uint64_t{0} << shift;
      return value;
    }
  }
  return 0;
}

std::uint64_t TByteCursor::ULeb128() noexcept { return Leb128(false); }

std::int64_t TByteCursor::SLeb128() noexcept { return static_cast<std::int64_t>(Leb128(true)); }

std::string_view TByteCursor::CString() noexcept {
  if (FFailed) return {};
  // The view points into the data; without a terminator the position stays put and the cursor
  // fails.
  for (std::size_t i = FPosition; i < FData.size(); ++i) {
    if (FData[i] == 0) {
      const std::string_view text(reinterpret_cast<const char*>(FData.data() + FPosition),
                                  i - FPosition);
      FPosition = i + 1;
      return text;
    }
  }
  Fail();
  return {};
}

}  // namespace surpio::shared
