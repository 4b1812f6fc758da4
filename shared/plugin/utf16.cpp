/*
 * Converts text between UTF-8 and UTF-16 by decoding each input into code points and re-encoding
 * them with the two append helpers. A malformed sequence or unpaired surrogate becomes U+FFFD
 * instead of throwing. The pointer overload measures its input with Utf16Length, so a text without
 * a terminator is cut off at maxLength.
 */
#include "shared/plugin/utf16.h"

#include <cstdint>

namespace surpio::shared {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes cp as one to four bytes; callers pass nothing above 0x10FFFF. Example: 0xE9 gives 0xC0|3
// = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Example: 0x1F600 minus 0x10000 is 0xF600, whose top ten bits 0x3D give 0xD83D and low ten bits
// 0x200 give 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Each output unit uses at least one input byte, so the size in bytes is enough room.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    std::size_t extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // Leads 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would exceed
    // 0x10FFFF, so all of them fall to the replacement branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
      out.push_back(kReplacement);  // stray continuation or invalid lead byte
      ++i;
      continue;
    }
    // Take continuation bytes while they come; a short sequence is replaced
    // and scanning resumes at the first byte that did not fit.
    std::size_t taken = 0;
    // Stops at the end of the text, so a sequence cut off by the end counts as short.
    while (taken < extra && i + 1 + taken < text.size()) {
      const auto next = static_cast<std::uint8_t>(text[i + 1 + taken]);
      if ((next & 0xC0) != 0x80) break;
      cp = (cp << 6) | (next & 0x3F);
      ++taken;
    }
    i += 1 + taken;
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past 0x10FFFF (F4 90 80
    // 80 gives 0x110000) and encoded surrogates.
    if (taken < extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
    } else {
      AppendUtf16(out, cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both units are
    // consumed.
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      AppendUtf8(out, kReplacement);  // unpaired surrogate
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

// Stops at the first NUL or at maxLength, whichever comes first.
std::size_t Utf16Length(const char16_t* text, std::size_t maxLength) noexcept {
  if (text == nullptr) return 0;
  std::size_t n = 0;
  while (n < maxLength && text[n] != u'\0') ++n;
  return n;
}

std::string Utf16ToUtf8(const char16_t* text, std::size_t maxLength) {
  return Utf16ToUtf8(
      std::u16string_view(text == nullptr ? u"" : text, Utf16Length(text, maxLength)));
}

}  // namespace surpio::shared
