#pragma once
// Byte arrays and texts handed between threads.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace surpio::shared {

using TBytes = std::vector<std::uint8_t>;

// True when a and b are the same array, or both empty, or both non-empty and
// b starts with the bytes of a. Callers compare lengths first; a b shorter than
// a gives false.
[[nodiscard]] bool SameBytes(const TBytes& a, const TBytes& b) noexcept;

// The array becomes a copy of buffer (resized to its length).
void BytesFromBuffer(TBytes& array, std::span<const std::uint8_t> buffer);

// A copy in storage of its own, for texts that cross to another thread.
[[nodiscard]] std::string CopyString(std::string_view text);

}  // namespace surpio::shared
