#pragma once
// Binary contents as hexadecimal text (two upper-case digits per byte).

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

}  // namespace surpio::shared
