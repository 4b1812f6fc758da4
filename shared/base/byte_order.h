#pragma once
// Byte order of raw target values. The host is little-endian; the flag tells
// whether the target is big-endian.

#include <cstddef>
#include <cstdint>
#include <span>

namespace surpio::shared {

[[nodiscard]] std::uint16_t ByteOrder16(std::uint16_t value, bool bigEndian) noexcept;
// Only the low three bytes count; with the flag the first and third swap. The
// top byte of the result is always 0.
[[nodiscard]] std::uint32_t ByteOrder24(std::uint32_t value, bool bigEndian) noexcept;
[[nodiscard]] std::uint32_t ByteOrder32(std::uint32_t value, bool bigEndian) noexcept;
[[nodiscard]] std::uint64_t ByteOrder64(std::uint64_t value, bool bigEndian) noexcept;

// Reads an ordinal of 2, 4 or 8 bytes (any other size reads 1 byte) from the
// start of buffer, reversing the bytes for a big-endian target. Bytes the buffer
// does not have read as 0: nothing outside the span is touched.
[[nodiscard]] std::uint64_t ReadOrdinal(std::span<const std::uint8_t> buffer, std::size_t size,
                                        bool bigEndian) noexcept;

// The reverse of ReadOrdinal with the same size rule; bytes that do not fit into
// the span are not written.
void WriteOrdinal(std::uint64_t value, std::size_t size, bool bigEndian,
                  std::span<std::uint8_t> buffer) noexcept;

}  // namespace surpio::shared
