// The committed firmware model: its start values, and the image against one
// rebuilt from its sources in this build (when the compiler can build 32-bit
// images): byte for byte from the same compiler, else the same units,
// variables and types.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "plugins/dbgsym_elf/elf_image.h"
#include "plugins/dbgsym_elf/loader.h"
#include "shared/base/date_time.h"
#include "shared/base/packed_date.h"
#include "tests/tools/devsim_harness.h"
#include "tools/devsim/sim_firmware.h"

namespace surpio::devsim {
namespace {

using namespace test;

// Loads every region of the image into a fresh memory, so each value comes straight from the image
// with no behaviour run on it.
TEST(TeskModel, StartValues) {
  const TSimFirmware firmware(SURPIO_FIRMWARE_MODEL);
  TSimMemory memory;
  for (const TSimRegion& region : firmware.Memory()) memory.AddRegion(region.Base, region.Bytes);
  const auto get = [&](const std::string& symbol, std::uint32_t index = 0) {
    return firmware.Variable("../src/" + symbol).Get(memory, index);
  };
  EXPECT_EQ(get("system.c@sDevice.lDKVersion"), 6);
  const TSimVariable version = firmware.Variable("../src/system.c@sDevice.acFWVersion");
  ASSERT_EQ(version.Count, 16u);
  const auto text = memory.Read(version.Address, 16);
  // The 16-byte version text holds 12 characters followed by exactly four zero bytes.
  EXPECT_EQ(std::string(text->begin(), text->begin() + 12), "STKEA30020B1");
  EXPECT_EQ(std::count(text->begin() + 12, text->end(), 0), 4);
  EXPECT_NE(get("system.c@sDevice.lSerialNumber"), 0);

  const int year = static_cast<int>(get("clock.c@sClock.wYear"));
  const int month = static_cast<int>(get("clock.c@sClock.bMonth"));
  const int day = static_cast<int>(get("clock.c@sClock.bDay"));
  ASSERT_GE(month, 1);
  ASSERT_LE(month, 12);
  EXPECT_GE(day, 1);
  // The start date must be a real calendar day: month 1 to 12 and a day within that month, leap
  // years included.
  EXPECT_LE(day, shared::DaysInMonth(year, month));
  EXPECT_LT(get("clock.c@sClock.bHour"), 24);
  // The weekday is checked beyond its range: it must equal the DateToDays count of the stored date
  // plus 5, modulo 7.
  EXPECT_EQ(get("clock.c@sClock.bDayOfWeek"), (shared::DateToDays(year, month, day) + 5) % 7);

  // Powers carry a sign; the error log holds packed dates that decode as given.
  EXPECT_TRUE(firmware.Variable("../src/meas.c@sPhase[2].lPower").Signed);
  EXPECT_TRUE(firmware.Variable("../src/config.c@sCtrl.lPowerOffset").Signed);
  EXPECT_EQ(get("config.c@sCtrl.lPowerOffset"), -500);
  // Error-log dates are stored in the packed form that EncodePackedDateTime produces.
  EXPECT_EQ(get("errlog.c@alErrDates", 1), shared::EncodePackedDateTime(2024, 6, 20, 8, 15, 0));
}

using TListing = std::set<std::tuple<std::string, std::string, std::uint32_t>>;

// Collects (unit, symbol, type kind) triples into a set. Order and addresses are left out, so
// images laid out differently can still compare equal. A failed load is recorded as a test
// failure, and a null table gives an empty listing.
TListing Listing(const std::string& path) {
  dbgsym::TLoader loader;
  EXPECT_EQ(loader.Load(path), shared::kDebugInfoLoadOk) << path;
  TListing listing;
  const shared::TDebugInfoTables* t = loader.Tables();
  for (std::uint32_t u = 0; t != nullptr && u < t->UnitCount; ++u) {
    const shared::TDebugInfoUnit unit = t->Units[u];
    for (std::uint32_t s = 0; s < unit.SymbolCount; ++s) {
      const shared::TDebugInfoSymbol symbol = unit.Symbols[s];
      listing.emplace(unit.Name, symbol.Name, symbol.TypeKind);
    }
  }
  return listing;
}

// Returns the image's .comment section as text, or an empty string when the image has none. The
// result tells whether two images came from the same compiler.
std::string Comment(const Bytes& image) {
  const dbgsym::TLoadLog log;
  const auto comment = dbgsym::TElfImage(image, log).FindSection(".comment");
  return comment ? std::string(comment->begin(), comment->end()) : std::string();
}

TEST(TeskModel, CommittedImageMatchesItsSources) {
#ifndef SURPIO_FIRMWARE_MODEL_REBUILT
  GTEST_SKIP() << "no 32-bit C compiler in this build";
#else
  const Bytes committed = FileBytes(SURPIO_FIRMWARE_MODEL);
  const Bytes rebuilt = FileBytes(SURPIO_FIRMWARE_MODEL_REBUILT);
  // Guards against an unreadable rebuilt file before the two images are compared.
  ASSERT_FALSE(rebuilt.empty());
  // When the .comment sections match, the images must be identical byte for byte. Otherwise only
  // the unit, symbol and type-kind listings must agree.
  if (Comment(committed) == Comment(rebuilt)) {
    EXPECT_TRUE(committed == rebuilt) << "tools/firmware/build.sh was not run after a change";
  } else {
    // Another compiler may lay the image out differently.
    EXPECT_EQ(Listing(SURPIO_FIRMWARE_MODEL_REBUILT), Listing(SURPIO_FIRMWARE_MODEL));
  }
#endif
}

}  // namespace
}  // namespace surpio::devsim
