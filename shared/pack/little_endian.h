#pragma once
// Little-endian integers inside the pack methods' streams. The callers check
// the bounds; these only move bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace surpio::shared::detail {

// The low `bytes` bytes of value, least significant first, written at `at`.
inline void StoreLe(std::uint8_t* at, std::uint64_t value, std::size_t bytes) noexcept {
  for (std::size_t i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The same, appended to out.
inline void AppendLe(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t bytes) {
  out.resize(out.size() + bytes);
  StoreLe(out.data() + out.size() - bytes, value, bytes);
}

// `bytes` bytes at `at`, least significant first.
[[nodiscard]] inline std::uint64_t LoadLe(const std::uint8_t* at, std::size_t bytes) noexcept {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
  return value;
}

}  // namespace surpio::shared::detail
