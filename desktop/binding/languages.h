#pragma once
// The languages the program offers (Helpers.Languages): one row per language
// file, in the order of the settings page's language combo box, so a row's
// index is also its combo index. Row 0 is the fallback.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace surpio::desk {

struct TLanguage {
  std::string_view Code;   // two letters
  std::int32_t LangId;     // primary language number of the system's locale ids
  std::int32_t AltLangId;  // a second number served by the same row, 0 for none
  std::string_view Name;   // stem of the language file and the stored setting
  std::string Caption;     // combo box text; empty until the message table fills it
};

using TLanguages = std::array<TLanguage, 6>;

namespace Helpers {

// The table; only the captions change while the program runs.
[[nodiscard]] TLanguages& Languages();

// First row with that code / name (exact, case-sensitive); -1 when none.
[[nodiscard]] std::int32_t LanguageIndexByCode(std::string_view code);
[[nodiscard]] std::int32_t LanguageIndexByName(std::string_view name);
// First row whose LangId or AltLangId is id; -1 for 0, a negative id or none.
[[nodiscard]] std::int32_t LanguageIndexBySystemId(std::int32_t id);

// The primary language number of a Qt language (QLocale::Language), 0 for a
// language that no row of the table serves.
[[nodiscard]] std::int32_t SystemLanguageIdOf(int qtLanguage);
// The number of the system locale's language (QLocale::system()), 0 when
// unknown.
[[nodiscard]] std::int32_t SystemLanguageId();

}  // namespace Helpers

}  // namespace surpio::desk
