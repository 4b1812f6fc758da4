// A format text as language files and localization XML hand it over, with
// arguments of every kind: formatting never fails and never reads past its
// arguments.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared/text/pascal_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace surpio::shared;
  const std::string_view format(reinterpret_cast<const char*>(data), size);
  (void)PascalFormat(format);
  (void)PascalFormat(format, 42, -7LL, 0xFFFFFFFFu, 2.5, "text", 'c', -1e300, "");
  (void)PascalFormat(format, "a", 3, 12);
  return 0;
}
