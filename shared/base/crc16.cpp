/*
 * Bitwise CRC-16 over bytes or chars. Crc16Update folds one byte into a running value, and both
 * Crc16Of overloads feed their bytes through it in order from the caller's start value. Since
 * nothing is applied at the end, a previous result can serve as the next start value.
 */
#include "shared/base/crc16.h"

namespace surpio::shared {

void Crc16Update(std::uint8_t byte, std::uint16_t& crc, std::uint16_t polynomial) noexcept {
  // The byte enters the high half, so each of the eight shifts below tests one of its bits at bit
  // 15.
  crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
  for (int bit = 0; bit < 8; ++bit) {
    crc = (crc & 0x8000u) != 0 ? static_cast<std::uint16_t>((crc << 1) ^ polynomial)
                               : static_cast<std::uint16_t>(crc << 1);
  }
}

std::uint16_t Crc16Of(std::span<const std::uint8_t> bytes, std::uint16_t polynomial,
                      std::uint16_t start) noexcept {
  std::uint16_t crc = start;
  for (const std::uint8_t b : bytes) Crc16Update(b, crc, polynomial);
  return crc;
}

std::uint16_t Crc16Of(std::string_view bytes, std::uint16_t polynomial,
                      std::uint16_t start) noexcept {
  std::uint16_t crc = start;
  for (const char c : bytes) Crc16Update(static_cast<std::uint8_t>(c), crc, polynomial);
  return crc;
}

}  // namespace surpio::shared
