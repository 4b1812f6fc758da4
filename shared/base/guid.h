#pragma once
// Random (version 4) GUIDs from the operating system's random source.

#include <string>

namespace surpio::shared {

// A new GUID in its usual text form, upper-case hex in braces:
// "{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}". Throws IoError when the system's
// random source cannot be read.
[[nodiscard]] std::string NewGuidText();

}  // namespace surpio::shared
