#include "desktop/binding/languages.h"

#include <QLocale>

namespace surpio::desk::Helpers {

// Holds the language table as a function-local static, built on first call and shared by every
// caller; only captions are filled in later. The lookups scan it in row order and return the first
// matching row index. SystemLanguageIdOf maps a Qt language to the same numbers the table uses, so
// SystemLanguageId feeds LanguageIndexBySystemId directly.
TLanguages& Languages() {
  static TLanguages languages{{
      {"en", 9, 0, "english", {}},
      {"cz", 5, 27, "czech", {}},  // Czech serves Slovak systems as well
      {"de", 7, 0, "german", {}},
      {"pl", 21, 0, "polish", {}},
      {"uk", 34, 0, "ukrainian", {}},
      {"--", 0, 0, "custom", {}},  // a user's own file; never a system language
  }};
  return languages;
}

namespace {

template <typename Match>
std::int32_t FirstRow(Match&& match) {
  const TLanguages& languages = Languages();
  for (std::size_t i = 0; i < languages.size(); ++i) {
    // Returns on the first hit, so a later row with the same key is never found.
    if (match(languages[i])) return static_cast<std::int32_t>(i);
  }
  return -1;
}

}  // namespace

std::int32_t LanguageIndexByCode(std::string_view code) {
  return FirstRow([&](const TLanguage& l) { return l.Code == code; });
}

std::int32_t LanguageIndexByName(std::string_view name) {
  return FirstRow([&](const TLanguage& l) { return l.Name == name; });
}

std::int32_t LanguageIndexBySystemId(std::int32_t id) {
  // Rejects 0 before scanning; without this, 0 would match every row whose AltLangId is 0, that is
  // row 0.
  if (id <= 0) return -1;
  return FirstRow([&](const TLanguage& l) { return l.LangId == id || l.AltLangId == id; });
}

std::int32_t SystemLanguageIdOf(int qtLanguage) {
  // The primary language numbers of the system's locale identifiers, for the
  // languages the table serves.
  switch (static_cast<QLocale::Language>(qtLanguage)) {
    case QLocale::English:
      return 9;
    case QLocale::Czech:
      return 5;
    case QLocale::German:
      return 7;
    case QLocale::Polish:
      return 21;
    case QLocale::Slovak:
      return 27;
    case QLocale::Ukrainian:
      return 34;
    default:
      // Any other language yields 0, which LanguageIndexBySystemId turns into -1.
      return 0;
  }
}

std::int32_t SystemLanguageId() { return SystemLanguageIdOf(QLocale::system().language()); }

}  // namespace surpio::desk::Helpers
