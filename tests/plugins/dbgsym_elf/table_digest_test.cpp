// The whole tables of the committed firmware images, as digests: any change in
// what a load hands the runtime (a name, an index, an order, a count) shows
// here, whatever the other tests look at. A deliberate change of the tables
// records the new digests.

#include "tests/plugins/dbgsym_elf/table_digest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/plugins/dbgsym_elf/loader_harness.h"

namespace surpio::dbgsym::test {
namespace {

struct TDigestCase {
  std::string_view File;  // below the repository's root
  std::uint8_t SymbolType;
  std::string_view Digest;
};

const std::vector<TDigestCase> kDigests = {
    {"tests/data/dbgsym/meter_dwarf2.elf", 0, "e699b42a18de1e7d"},
    {"tests/data/dbgsym/meter_dwarf3.elf", 0, "e699b42a18de1e7d"},
    {"tests/data/dbgsym/meter_dwarf4.elf", 0, "e699b42a18de1e7d"},
    {"tests/data/dbgsym/meter_dwarf4.elf", 1, "07007b5356616082"},
    {"tests/data/dbgsym/meter_dwarf4.elf", 2, "77f9da40393ccdbc"},
    {"tests/data/dbgsym/meter_mixed_dwarf4_5.elf", 0, "03ce67b09cb858a9"},
    {"tools/firmware/tesk_model.elf", 0, "cf291113a845aa9a"},
    {"tools/firmware/tesk_model.elf", 2, "d6b39b314ef6897d"},
};

TEST(TableDigest, CommittedImagesGiveTheirRecordedTables) {
  const std::string root = std::string(SURPIO_TEST_DATA_DIR) + "/../../";
  for (const TDigestCase& c : kDigests) {
    SCOPED_TRACE(std::string(c.File) + " symbol_type " + std::to_string(c.SymbolType));
    TLoaderHarness h(TLoaderSettings{0, c.SymbolType});
    ASSERT_EQ(h.LoadFile(root + std::string(c.File)), shared::kDebugInfoLoadOk);
    EXPECT_EQ(TTableDigest(*h.Tables()).Hex(), c.Digest);
  }
}

}  // namespace
}  // namespace surpio::dbgsym::test
