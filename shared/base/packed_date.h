#pragma once
// The device's packed date and time (32 bits):
//   bits 26..31 year - 2000, 22..25 month - 1, 17..21 day - 1,
//   12..16 hour, 6..11 minute, 0..5 second.
// The hours form (ifHMS) keeps minute and second in the low twelve bits and
// the hours in all bits from 12 up.

#include <cstdint>

namespace surpio::shared {

// Decoding wraps every field into its range (month 1..12, day 1..days of that
// month, hour 0..23, minute and second 0..59).
void DecodePackedDateTime(std::uint32_t value, int& year, int& month, int& day, int& hour,
                          int& minute, int& second) noexcept;
void DecodePackedDate(std::uint32_t value, int& year, int& month, int& day) noexcept;
void DecodePackedTime(std::uint32_t value, int& hour, int& minute, int& second) noexcept;
// hours := value >> 12, without limit.
void DecodeHours(std::uint32_t value, std::uint32_t& hours, int& minute, int& second) noexcept;

// Encoding clamps only the year into 2000..2063; other fields out of range
// spill into their neighbours (32-bit arithmetic).
[[nodiscard]] std::uint32_t EncodePackedDateTime(int year, int month, int day, int hour, int minute,
                                                 int second) noexcept;
[[nodiscard]] std::uint32_t EncodePackedDate(int year, int month, int day) noexcept;
[[nodiscard]] std::uint32_t EncodePackedTime(int hour, int minute, int second) noexcept;
// hours * 4096 + minute * 64 + second.
[[nodiscard]] std::uint32_t EncodeHours(std::uint32_t hours, int minute, int second) noexcept;

}  // namespace surpio::shared
