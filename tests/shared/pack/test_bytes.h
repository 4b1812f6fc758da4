#pragma once
// Inputs for the pack tests: seeded, so every run sees the same bytes.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace surpio::shared::test {

using TBytes = std::vector<std::uint8_t>;

inline TBytes RandomBytes(std::size_t count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  TBytes bytes(count);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng() >> 24);
  return bytes;
}

inline TBytes TextBytes(std::string_view text) { return TBytes(text.begin(), text.end()); }

// Lines that repeat with small changes, like Intel HEX or XML text.
inline TBytes CompressibleBytes(std::size_t count) {
  TBytes bytes;
  bytes.reserve(count);
  for (std::size_t line = 0; bytes.size() < count; ++line) {
    const std::string text = ":10" + std::to_string(1000 + line % 97) + "00C0FFEE0123456789ABCDEF" +
                             std::to_string(line % 7) + "\n";
    for (const char c : text) {
      if (bytes.size() == count) break;
      bytes.push_back(static_cast<std::uint8_t>(c));
    }
  }
  return bytes;
}

}  // namespace surpio::shared::test
