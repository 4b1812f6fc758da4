#pragma once
// The loader's settings and their XML form:
//   <elf_dwarf_debug_info_settings>
//     <show_empty_units>0</show_empty_units>
//     <symbol_type>0</symbol_type>
//   </elf_dwarf_debug_info_settings>

#include <cstdint>
#include <string>
#include <string_view>

namespace surpio::dbgsym {

inline constexpr const char* kSettingsElement = "elf_dwarf_debug_info_settings";
inline constexpr const char* kShowEmptyUnitsElement = "show_empty_units";
inline constexpr const char* kSymbolTypeElement = "symbol_type";

struct TLoaderSettings {
  // Kept and saved; it does not change what a load builds.
  std::uint8_t show_empty_units = 0;
  // Which variables a load lists: 0 all, 1 not constant, 2 constant, other none.
  std::uint8_t symbol_type = 0;
};

// Reads the settings element of an XML text. False, with settings unchanged,
// when the text does not parse or has no settings element. A missing child
// or a text that is no integer keeps its value; a value is kept as its low byte.
[[nodiscard]] bool LoadSettings(std::string_view xml, TLoaderSettings& settings);

// The settings as an XML text.
[[nodiscard]] std::string SaveSettings(const TLoaderSettings& settings);

}  // namespace surpio::dbgsym
