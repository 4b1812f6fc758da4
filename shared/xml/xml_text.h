#pragma once
// How the three XML variants keep names and texts: the character classes,
// trimming and quoting that the document classes and the parser share.

#include <string>
#include <string_view>

#include "shared/xml/xml.h"

namespace surpio::shared::detail {

// The desktop and driver variants: one attribute per element, tags
// lower-cased when read, texts trimmed.
[[nodiscard]] constexpr bool IsOlder(TXmlVariant variant) noexcept {
  return variant != TXmlVariant::Runtime;
}

[[nodiscard]] constexpr bool IsXmlSpace(char c) noexcept {
  return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Control characters and the blank.
[[nodiscard]] constexpr bool IsBelow33(char c) noexcept {
  return static_cast<unsigned char>(c) < 33;
}

// The trimming of names and texts: the desktop variant drops every control
// character, the others only NUL, TAB, LF, CR and blank. Views text.
[[nodiscard]] std::string_view TrimFor(TXmlVariant variant, std::string_view text);

[[nodiscard]] std::string RemoveChar(std::string_view text, char drop);

// Escapes "&", "<" and ">"; ' and " become the given entities (kept when empty).
[[nodiscard]] std::string Escape(std::string_view text, std::string_view apostrophe,
                                 std::string_view quote);

// Escapes only the quote characters (attribute names, and attribute texts
// taken from a tag, which are already escaped otherwise).
[[nodiscard]] std::string EscapeQuotes(std::string_view text);

// An attribute name as the variant keeps it.
[[nodiscard]] std::string StoreAttributeName(TXmlVariant variant, std::string_view text);
// An attribute value as a tag holds it (already escaped).
[[nodiscard]] std::string StoreAttributeValueFromTag(TXmlVariant variant, std::string_view text);
// A plain attribute value handed in by code.
[[nodiscard]] std::string StoreAttributeValue(TXmlVariant variant, std::string_view text);

}  // namespace surpio::shared::detail
