#pragma once
// Text conversion at the plug-in boundary: plug-ins hand out and take UTF-16
// (char16_t) texts; inside, text is UTF-8 std::string.
// Malformed input never throws: each bad sequence becomes U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace surpio::shared {

// Upper bound on a NUL-terminated text read from a plug-in, in code units.
inline constexpr std::size_t kMaxPluginTextLength = std::size_t{1} << 20;

[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view text);
[[nodiscard]] std::string Utf16ToUtf8(std::u16string_view text);

// Length of a NUL-terminated text from a plug-in: 0 for null, at most
// maxLength, so a text without its terminator cannot make us run away.
[[nodiscard]] std::size_t Utf16Length(const char16_t* text,
                                      std::size_t maxLength = kMaxPluginTextLength) noexcept;

// A NUL-terminated text from a plug-in as UTF-8; null gives an empty text.
[[nodiscard]] std::string Utf16ToUtf8(const char16_t* text,
                                      std::size_t maxLength = kMaxPluginTextLength);

}  // namespace surpio::shared
