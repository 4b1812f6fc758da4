#pragma once
// The byte transformation of package files: every byte of a package is stored
// transformed, and the header copy inside the packed text is written
// transformed too. It is a fixed bijection on byte values with no key and no
// state; packages are readable only by a codec that uses the same one.
// Obfuscation of the file, not protection.

#include <cstdint>
#include <span>

namespace surpio::codec {

// The stored form of a byte.
[[nodiscard]] std::uint8_t TransformByte(std::uint8_t plain) noexcept;
// The inverse: the byte a stored byte stands for.
[[nodiscard]] std::uint8_t UntransformByte(std::uint8_t stored) noexcept;

// In place, byte by byte.
void TransformBytes(std::span<std::uint8_t> bytes) noexcept;
void UntransformBytes(std::span<std::uint8_t> bytes) noexcept;

}  // namespace surpio::codec
