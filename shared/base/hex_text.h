#pragma once
// Binary contents as hexadecimal text (two upper-case digits per byte).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace surpio::shared {

class TMemoryStream;

// The whole stream as hex text without separators; the position ends at the end.
[[nodiscard]] std::string StreamToHexText(TMemoryStream& stream);

// Blanks and TABs are skipped; every other character must be a hex digit
// (either case), else nothing is written and false returned. Digits pair into
// bytes, high digit first; an odd last digit becomes its byte's high half,
// except that a text of one digit gives that digit's value. The bytes are
// written at the stream's position, which then goes back to the start.
bool HexTextToStream(TMemoryStream& stream, std::string_view text);

// Bytes for a log line: two upper-case digits each, one blank between bytes
// ("0A FF"); bytes in [maskFrom, maskTo) show as "**".
[[nodiscard]] std::string HexDump(std::span<const std::uint8_t> bytes, std::size_t maskFrom = 0,
                                  std::size_t maskTo = 0);

}  // namespace surpio::shared
