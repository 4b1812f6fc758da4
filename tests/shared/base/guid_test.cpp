/*
 * Checks that NewGuidText gives braced upper-case version-4 GUID text, with version digit 4 and
 * variant digit 8 to B, and that 2000 calls give no repeat.
 */
#include "shared/base/guid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace surpio::shared {
namespace {

TEST(Guid, HasVersion4FormAndIsUnique) {
  const std::regex form{
      "\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}"};
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string guid = NewGuidText();
    ASSERT_TRUE(std::regex_match(guid, form)) << guid;
    ASSERT_TRUE(seen.insert(guid).second) << "repeated " << guid;
  }
}

}  // namespace
}  // namespace surpio::shared
