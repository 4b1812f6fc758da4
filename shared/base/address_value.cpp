/*
 * Converts packed address values to and from their text form, using the header's pack and unpack
 * helpers and the shared integer parser for each part.
 */
#include "shared/base/address_value.h"

#include <algorithm>
#include <cstdio>

#include "shared/base/integer_text.h"

namespace surpio::shared {

std::string AddressToText(TAddressValue value, bool withBitPart) {
  // 48 bytes exceed the longest possible output: "0x", eight hex digits and two numbers of at most
  // three digits each.
  char text[48];
  const unsigned width = BitWidthOf(value);
  const unsigned pos = BitPosOf(value);
  if (!withBitPart) {
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(AddressOf(value)));
  } else if (width <= 1) {
    std::snprintf(text, sizeof text, "0x%08X.%u", static_cast<unsigned>(AddressOf(value)), pos);
  } else {
    std::snprintf(text, sizeof text, "0x%08X.%u:%u", static_cast<unsigned>(AddressOf(value)), pos,
                  width);
  }
  return text;
}

TAddressValue TextToAddress(std::string_view text) noexcept {
  const auto toInt = [](std::string_view part) -> std::int64_t {
    return TextToInt32(part).value_or(0);
  };
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    return MakeAddress(static_cast<std::uint32_t>(toInt(text)), 0, 0);
  }
  const auto address = static_cast<std::uint32_t>(toInt(text.substr(0, dot)));
  const std::string_view rest = text.substr(dot + 1);
  const std::size_t colon = rest.find(':');
  const std::string_view posText = rest.substr(0, colon);
  const std::string_view widthText =
      colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  // The position is clamped before the width bound is derived from it, so ".70" reads as position
  // 63.
  const std::int64_t pos = std::clamp<std::int64_t>(toInt(posText), 0, 63);
  // The width's upper bound shrinks with the position so that the field ends by bit 64:
  // "0x100.60:10" gives position 60 and width 4.
  const std::int64_t width = std::clamp<std::int64_t>(toInt(widthText), 1, 64 - pos);
  return MakeAddress(address, static_cast<std::uint8_t>(pos), static_cast<std::uint8_t>(width));
}

}  // namespace surpio::shared
