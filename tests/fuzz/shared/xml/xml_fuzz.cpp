// XML text in each of the three variants: the first byte picks the variant,
// the rest is the text. Whatever parses is written out and read again (a
// damaged text may give names that do not read back the same; that is no
// fault, only a crash or a sanitizer report is).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/base/error.h"
#include "shared/xml/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace surpio::shared;
  if (size == 0) return 0;
  constexpr TXmlVariant kVariants[] = {TXmlVariant::Runtime, TXmlVariant::Desktop,
                                       TXmlVariant::Driver};
  const TXmlVariant variant = kVariants[data[0] % 3];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  TXml doc(variant);
  try {
    doc.SetText(text);
  } catch (const FormatError&) {
    // Elements made before the fault stay; they must still write.
  }
  std::string written;
  try {
    written = doc.GetText();
  } catch (const Error&) {
    return 0;  // beyond the text size limit
  }
  TXml again(variant);
  try {
    again.SetText(written);
  } catch (const FormatError&) {
  }
  return 0;
}
