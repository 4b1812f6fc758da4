#pragma once
// CRC-16, most significant bit first, no reflection, no final XOR; polynomial
// and start value are the caller's (0x1021 from 0 is CRC-16/XMODEM).

#include <cstdint>
#include <span>
#include <string_view>

namespace surpio::shared {

// One step: crc ^= byte << 8, then eight shifts that XOR in the polynomial
// whenever bit 15 drops out.
void Crc16Update(std::uint8_t byte, std::uint16_t& crc, std::uint16_t polynomial) noexcept;

// The CRC of all bytes in order from the start value.
[[nodiscard]] std::uint16_t Crc16Of(std::span<const std::uint8_t> bytes, std::uint16_t polynomial,
                                    std::uint16_t start) noexcept;
[[nodiscard]] std::uint16_t Crc16Of(std::string_view bytes, std::uint16_t polynomial,
                                    std::uint16_t start) noexcept;

}  // namespace surpio::shared
