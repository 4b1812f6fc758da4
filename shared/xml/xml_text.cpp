/*
 * Turns attribute names and values into the stored form of each XML variant. TrimFor picks the
 * trimming class by variant. The Store functions combine it with quote removal for the older
 * variants, or with entity escaping for the runtime one. Values taken from a tag only get their
 * quotes escaped, because the tag text already carries its other entities. Values handed in by
 * code are escaped in full.
 */
#include "shared/xml/xml_text.h"

#include "shared/base/trim.h"

namespace surpio::shared::detail {

std::string_view TrimFor(TXmlVariant variant, std::string_view text) {
  return variant == TXmlVariant::Desktop ? TrimIf(text, IsBelow33) : TrimIf(text, IsXmlSpace);
}

std::string RemoveChar(std::string_view text, char drop) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != drop) out += c;
  }
  return out;
}

std::string Escape(std::string_view text, std::string_view apostrophe, std::string_view quote) {
  std::string out;
  // Reserves a quarter more than the input as room for entities, e.g. 40 bytes reserve 50; longer
  // output simply grows the string.
  out.reserve(text.size() + text.size() / 4);
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\'':
        if (apostrophe.empty())
          out += c;
        else
          out += apostrophe;
        break;
      case '"':
        if (quote.empty())
          out += c;
        else
          out += quote;
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string EscapeQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\'')
      out += "&apos;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

std::string StoreAttributeName(TXmlVariant variant, std::string_view text) {
  const std::string_view trimmed = TrimFor(variant, text);
  // Older variants keep the trimmed name as is; the runtime variant turns its quotes into
  // entities.
  return IsOlder(variant) ? std::string(trimmed) : EscapeQuotes(trimmed);
}

std::string StoreAttributeValueFromTag(TXmlVariant variant, std::string_view text) {
  if (IsOlder(variant)) {
    // Quotes go before trimming, so blanks that stood inside them are trimmed too: `" on "`
    // becomes ` on ` and then `on`.
    const std::string noQuotes = RemoveChar(text, '"');
    // Copies the trimmed view, which points into noQuotes, before that string goes out of scope.
    return std::string(TrimFor(variant, noQuotes));
  }
  return EscapeQuotes(TrimFor(variant, text));
}

std::string StoreAttributeValue(TXmlVariant variant, std::string_view text) {
  if (IsOlder(variant)) {
    const std::string noQuotes = RemoveChar(text, '"');
    // Empty entities keep apostrophes literal; double quotes are already gone.
    return Escape(TrimFor(variant, noQuotes), {}, {});
  }
  return Escape(TrimFor(variant, text), "&apos;", "&quot;");
}

}  // namespace surpio::shared::detail
