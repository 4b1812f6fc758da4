/*
 * Converts a memory stream's bytes to hex text and back, and formats byte spans for log lines.
 * StreamToHexText reads the whole buffer from Memory() whatever the position is; HexTextToStream
 * writes at the position and then rewinds.
 */
#include "shared/base/hex_text.h"

#include <vector>

#include "shared/base/integer_text.h"
#include "shared/base/memory_stream.h"
#include "shared/base/trim.h"

namespace surpio::shared {

std::string StreamToHexText(TMemoryStream& stream) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto bytes = stream.Memory();
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  stream.SetPosition(stream.Size());
  return text;
}

std::string HexDump(std::span<const std::uint8_t> bytes, std::size_t maskFrom, std::size_t maskTo) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out.push_back(' ');
    // An empty range (the default 0, 0) masks nothing; maskFrom 1 and maskTo 2 over {0x0A, 0xFF,
    // 0x01} give "0A ** 01".
    if (i >= maskFrom && i < maskTo) {
      out += "**";
    } else {
      out.push_back(kDigits[bytes[i] >> 4]);
      out.push_back(kDigits[bytes[i] & 0x0F]);
    }
  }
  return out;
}

bool HexTextToStream(TMemoryStream& stream, std::string_view text) {
  // Every digit is checked before anything is written, so an invalid text leaves the stream
  // untouched.
  std::vector<int> digits;
  digits.reserve(text.size());
  for (const char c : text) {
    if (IsBlank(c)) continue;
    const int d = HexDigitValue(c);
    if (d < 0) return false;
    digits.push_back(d);
  }
  std::vector<std::uint8_t> bytes;
  if (digits.size() == 1) {
    bytes.push_back(static_cast<std::uint8_t>(digits[0]));
  } else {
    bytes.reserve((digits.size() + 1) / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
      // "ABC" gives 0xAB and then 0xC0; a single "7" was already handled above as 0x07.
      const int low = i + 1 < digits.size() ? digits[i + 1] : 0;
      bytes.push_back(static_cast<std::uint8_t>((digits[i] << 4) | low));
    }
  }
  stream.Write(bytes);
  stream.SetPosition(0);
  return true;
}

}  // namespace surpio::shared
