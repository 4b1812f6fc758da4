/*
 * Checks the language table lookups: codes and names match exactly and case-sensitively, several
 * system language ids may lead to one row, and unknown input gives -1.
 */
#include "desktop/binding/languages.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace surpio::desk::Helpers {
namespace {

TEST(Languages, LookupsByCodeNameAndSystemId) {
  struct Case {
    std::string_view Code;
    std::int32_t ByCode;
  };
  // Row 5 has the code "--"; an upper-case code or an empty one finds nothing.
  for (const Case c :
       {Case{"en", 0}, Case{"cz", 1}, Case{"uk", 4}, Case{"--", 5}, Case{"EN", -1}, Case{"", -1}}) {
    EXPECT_EQ(LanguageIndexByCode(c.Code), c.ByCode) << c.Code;
  }
  EXPECT_EQ(LanguageIndexByName("german"), 2);
  EXPECT_EQ(LanguageIndexByName("custom"), 5);
  EXPECT_EQ(LanguageIndexByName("German"), -1);
  struct IdCase {
    std::int32_t Id, Row;
  };
  // Ids 5 and 27 both lead to row 1; 0, negatives and unlisted ids give -1.
  for (const IdCase c : {IdCase{9, 0}, IdCase{5, 1}, IdCase{27, 1}, IdCase{34, 4}, IdCase{0, -1},
                         IdCase{-9, -1}, IdCase{12, -1}}) {
    EXPECT_EQ(LanguageIndexBySystemId(c.Id), c.Row) << c.Id;
  }
}

TEST(Languages, SystemLanguageNumbers) {
  EXPECT_EQ(SystemLanguageIdOf(QLocale::Czech), 5);
  EXPECT_EQ(SystemLanguageIdOf(QLocale::Slovak), 27);
  EXPECT_EQ(LanguageIndexBySystemId(SystemLanguageIdOf(QLocale::Slovak)), 1);
  // Locales that have no id give 0, and 0 has no row.
  EXPECT_EQ(SystemLanguageIdOf(QLocale::French), 0);
  EXPECT_EQ(SystemLanguageIdOf(QLocale::C), 0);
}

}  // namespace
}  // namespace surpio::desk::Helpers
