// The committed fixture images against the ones rebuilt from their sources
// in this build (when the compiler can): the same units, variables, kinds
// and sizes. Addresses are left out, as another compiler may place the data
// elsewhere.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "tests/plugins/dbgsym_elf/loader_harness.h"

namespace surpio::dbgsym::test {
namespace {

using TListing = std::set<std::tuple<std::string, std::string, std::uint32_t, std::uint32_t>>;

TListing Listing(const std::string& path) {
  TLoaderHarness h;
  EXPECT_EQ(h.LoadFile(path), shared::kDebugInfoLoadOk) << path;
  TListing listing;
  const shared::TDebugInfoTables* t = h.Tables();
  for (std::uint32_t u = 0; t != nullptr && u < t->UnitCount; ++u) {
    const shared::TDebugInfoUnit unit = t->Units[u];
    for (std::uint32_t s = 0; s < unit.SymbolCount; ++s) {
      const shared::TDebugInfoSymbol symbol = unit.Symbols[s];
      listing.emplace(NameOf(unit.Name), NameOf(symbol.Name), symbol.TypeKind, symbol.Constant);
    }
  }
  return listing;
}

TEST(FixtureRebuild, CommittedImagesMatchTheirSources) {
#ifndef SURPIO_DBGSYM_REBUILT_DIR
  GTEST_SKIP() << "no 32-bit C compiler in this build";
#else
  for (const std::string name :
       {"meter_dwarf2.elf", "meter_dwarf3.elf", "meter_dwarf4.elf", "meter_mixed_dwarf4_5.elf"}) {
    const TListing committed = Listing(FixturePath(name));
    EXPECT_FALSE(committed.empty());
    EXPECT_EQ(Listing(std::string(SURPIO_DBGSYM_REBUILT_DIR) + "/" + name), committed) << name;
  }
  TLoaderHarness h;
  EXPECT_EQ(h.LoadFile(std::string(SURPIO_DBGSYM_REBUILT_DIR) + "/meter_dwarf5.elf"),
            shared::kDebugInfoLoadFormatError);
#endif
}

}  // namespace
}  // namespace surpio::dbgsym::test
