#pragma once
// Path macros of plug-in and project file paths: "${PROJ_GROUP_DIR}",
// "${PROJ_DIR}" and "${TOOLSET_DIR}".

#include <string>
#include <string_view>

namespace surpio::shared {

// Replaces each macro by its folder less one trailing "/" or "\". Names are
// case-sensitive; an unknown name expands to nothing, an unclosed macro at the
// end is dropped, a lone "$" disappears and "$$" gives one "$".
[[nodiscard]] std::string ExpandPathMacros(std::string_view path, std::string_view projectGroupDir,
                                           std::string_view projectDir,
                                           std::string_view toolsetDir);

}  // namespace surpio::shared
