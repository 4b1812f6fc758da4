/*
 * Maps window item kinds, edit modes and pack formats between numbers and XML names. Kinds use
 * kKinds, indexed by kind number. The other two use fixed switches and comparisons, with unknown
 * values and names falling to a default.
 */
#include "shared/base/window_item_names.h"

#include <array>

namespace surpio::shared {

namespace {

struct TKindNames {
  std::string_view Name;
  std::string_view Folder;
};

// Value 7 has no kind.
constexpr std::array<TKindNames, 11> kKinds{{
    {"base", ""},
    {"manager", ""},
    {"log", ""},
    {"target_info", ""},
    {"table", "tables"},
    {"chart", "charts"},
    {"desktop", "desktops"},
    {"", ""},
    {"terminal", ""},
    {"script", "scripts"},
    {"welcome", ""},
}};

}  // namespace

std::string WindowKindToName(std::uint8_t kind) {
  // The bound check keeps values 11..255 from reading past the table.
  return kind < kKinds.size() ? std::string{kKinds[kind].Name} : std::string{};
}

std::uint8_t WindowKindFromName(std::string_view name, std::uint8_t defaultKind) noexcept {
  // Tested first because entry 7 has an empty name; without it, an empty text would return 7.
  if (name.empty()) return defaultKind;
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (kKinds[i].Name == name) return static_cast<std::uint8_t>(i);
  }
  return defaultKind;
}

std::string WindowKindFolderName(std::uint8_t kind) {
  // Uses the same bound as the kind name, so unknown kinds give an empty folder name.
  return kind < kKinds.size() ? std::string{kKinds[kind].Folder} : std::string{};
}

std::string EditModeToName(std::uint8_t mode) {
  switch (mode) {
    case 0:
      return "no_edit";
    case 1:
      return "edit_value";
    default:
      return "edit_all";
  }
}

std::uint8_t EditModeFromName(std::string_view name) noexcept {
  if (name == "no_edit") return 0;
  if (name == "edit_value") return 1;
  // Any other text, including an empty one, gives 2, the mode that EditModeToName also names for
  // unknown values.
  return 2;
}

std::string PackFormatToName(std::uint8_t format) {
  switch (format) {
    case 1:
      return "lzo";
    case 2:
      return "zlib";
    default:
      return "none";
  }
}

std::uint8_t PackFormatFromName(std::string_view name) noexcept {
  if (name == "lzo") return 1;
  if (name == "zlib") return 2;
  // Unknown names, including an empty one, give 0, the value PackFormatToName writes as "none".
  return 0;
}

}  // namespace surpio::shared
