#pragma once
// Path texts and a project's metadata folders. A folder text ends with "/".

#include <cstdint>
#include <string>
#include <string_view>

namespace surpio::shared {

// The part up to and including the last "/" or "\"; empty without a separator.
[[nodiscard]] std::string ExtractDir(std::string_view path);

// True when both paths name the same file: "\" and "/" count as the same
// separator, letter case counts (Linux file names are case-sensitive).
[[nodiscard]] bool SamePath(std::string_view a, std::string_view b);

// base + "metadata/debug_info/".
[[nodiscard]] std::string DebugInfoFolder(std::string_view base);
// base + "metadata/resources/".
[[nodiscard]] std::string ResourcesFolder(std::string_view base);
// base + "metadata/" + the kind name + "/".
[[nodiscard]] std::string WindowItemFolder(std::string_view base, std::uint8_t kind);

}  // namespace surpio::shared
