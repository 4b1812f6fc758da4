#pragma once
// Names that the XML of window items uses for kinds, edit modes and the pack
// formats of their binary contents. All comparisons are exact (case counts).

#include <cstdint>
#include <string>
#include <string_view>

namespace surpio::shared {

// Kind name of a window item kind (0..10); empty for 7 and unknown values.
[[nodiscard]] std::string WindowKindToName(std::uint8_t kind);
// The kind whose name matches exactly; defaultKind when none does.
[[nodiscard]] std::uint8_t WindowKindFromName(std::string_view name,
                                              std::uint8_t defaultKind) noexcept;
// Element name of a kind's child list ("tables", "charts", "desktops",
// "scripts" for kinds 4, 5, 6, 9); empty for the others.
[[nodiscard]] std::string WindowKindFolderName(std::uint8_t kind);

// 0 "no_edit", 1 "edit_value", anything else "edit_all".
[[nodiscard]] std::string EditModeToName(std::uint8_t mode);
// "no_edit" 0, "edit_value" 1, any other text 2.
[[nodiscard]] std::uint8_t EditModeFromName(std::string_view name) noexcept;

// 1 "lzo", 2 "zlib", anything else "none".
[[nodiscard]] std::string PackFormatToName(std::uint8_t format);
// "lzo" 1, "zlib" 2, any other text 0.
[[nodiscard]] std::uint8_t PackFormatFromName(std::string_view name) noexcept;

}  // namespace surpio::shared
