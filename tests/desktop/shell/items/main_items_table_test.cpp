// The main items: the order the window defines them in, and every symbol
// against the firmware model, resolved by the runtime as the program does.

#include "desktop/shell/items/main_items_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "desktop/pages/ext_items.h"
#include "desktop/pages/ext_mapping_items.h"
#include "desktop/pages/input_items.h"
#include "desktop/pages/out_stat_items.h"
#include "desktop/pages/output_items.h"
#include "desktop/pages/tim_sch_items.h"
#include "desktop/stats/in_stat_items.h"
#include "desktop/stats/stat_items.h"
#include "tests/runtime/kernel/debug_info_harness.h"

namespace surpio::desk {
namespace {

// Titles in the order MainItems() defines them.
std::vector<std::string> Titles() {
  std::vector<std::string> titles;
  for (const TMainItemDef& item : MainItems()) titles.push_back(item.Title);
  return titles;
}

// Returns titles.size() for a missing title, so any later at() past it throws and fails the test.
std::size_t IndexOf(const std::string& title) {
  const auto titles = Titles();
  return static_cast<std::size_t>(std::find(titles.begin(), titles.end(), title) - titles.begin());
}

TEST(MainItems, FamiliesStandWhereTheWindowDefinesThem) {
  const auto titles = Titles();
  // Exactly 107 items, no title repeated, and the list opens with FRC.
  ASSERT_EQ(titles.size(), 107u);
  EXPECT_EQ(std::set<std::string>(titles.begin(), titles.end()).size(), titles.size());
  EXPECT_EQ(titles.front(), "FRC");

  // The input-check family follows Longitude directly, and EEDisableReg is expected 4 places after
  // its start.
  const std::size_t check = IndexOf("Longitude") + 1;
  for (int i = 0; i < kInputCheckInputs; ++i) EXPECT_EQ(titles.at(check + i), InputCheckTitle(i));
  EXPECT_EQ(titles.at(check + 4), "EEDisableReg");

  // Error-log dates and codes alternate after Reset, with entry i at offsets 2i and 2i+1.
  // ClearErrorLog is expected at offset 40.
  const std::size_t log = IndexOf("Reset") + 1;
  for (int i = 0; i < kErrorLogEntries; ++i) {
    EXPECT_EQ(titles.at(log + 2 * i), "ErrorLogDates" + std::to_string(i));
    EXPECT_EQ(titles.at(log + 2 * i + 1), "ErrorLogCodes" + std::to_string(i));
  }
  EXPECT_EQ(titles.at(log + 40), "ClearErrorLog");

  // The last nine items are the statistics assignments, ordered by configuration and then Cons,
  // Surp, Prod. The final symbol indexes [2][2][0].
  const std::vector<std::string> stats(titles.end() - 9, titles.end());
  EXPECT_EQ(stats,
            (std::vector<std::string>{"StatConfig0Cons", "StatConfig0Surp", "StatConfig0Prod",
                                      "StatConfig1Cons", "StatConfig1Surp", "StatConfig1Prod",
                                      "StatConfig2Cons", "StatConfig2Surp", "StatConfig2Prod"}));
  EXPECT_EQ(MainItems().back().Symbol, "../src/stat.c@abStatAssign[2][2][0]");
}

// The two ways the tests load the firmware model: from file through the loader plugin, or from the
// loader's tables packed into a device blob.
enum class TSource { LoaderPlugin, DeviceBlob };

class MainItemsAgainstTheFirmware : public ::testing::TestWithParam<TSource> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(H.Plugin.Loaded()) << H.Plugin.LoadError();
    if (GetParam() == TSource::LoaderPlugin) {
      H.Wrapper.SetLoader(&H.Plugin);
      ASSERT_TRUE(H.Wrapper.LoadFromFile(SURPIO_FIRMWARE_MODEL));
    } else {
      dbgsym::TLoader loader;
      ASSERT_EQ(loader.Load(SURPIO_FIRMWARE_MODEL), shared::kDebugInfoLoadOk);
      ASSERT_TRUE(H.Wrapper.LoadFromBytes(
          dbgblob::PackDebugInfoBlob(dbgblob::WriteDebugInfoPayload(*loader.Tables(), 2, 1))));
    }
  }
  runtime::test::TDebugInfoHarness H;
};

// True only for the four signed integer types.
bool IsSigned(shared::TItemDataType type) {
  return type == shared::idtI8 || type == shared::idtI16 || type == shared::idtI32 ||
         type == shared::idtI64;
}

TEST_P(MainItemsAgainstTheFirmware, EverySymbolResolvesToAFittingVariable) {
  for (const TMainItemDef& item : MainItems()) {
    SCOPED_TRACE(item.Title + " " + item.Symbol);
    runtime::TSymbolResolution found;
    // The data type is preset before each lookup. The resolver then replaces it with the type it
    // finds.
    found.DataType = kMainItemDataType;
    ASSERT_TRUE(H.Wrapper.ResolveSymbol(item.Symbol, found, nullptr));
    EXPECT_EQ(found.ElementCount, static_cast<std::uint32_t>(item.Count));
    // Symbols ending in ":1" must be one-bit bit fields. Every other symbol must be a whole
    // number, with the item's format and scaling checked against the found type.
    if (item.Symbol.ends_with(":1")) {
      EXPECT_EQ(found.DataType, shared::idtBitField);
      EXPECT_EQ(shared::BitWidthOf(found.Address), 1);
      continue;
    }
    EXPECT_LE(found.DataType, shared::idtU64);  // a whole number
    if (item.Format == shared::ifAscii) {
      EXPECT_EQ(found.DataType, shared::idtI8);
    }
    if (item.Format == shared::ifDateTime) {
      EXPECT_TRUE(shared::SupportsTimeFormats(found.DataType));
    }
    if (item.Multiplier != 1) {
      EXPECT_TRUE(IsSigned(found.DataType));  // powers and voltages take both signs
    }
  }
}

// The same checks for the statistics items, without the format checks.
TEST_P(MainItemsAgainstTheFirmware, EveryStatisticsSymbolResolvesToAFittingVariable) {
  for (const TStatItemDef& item : StatItems()) {
    SCOPED_TRACE(item.Title + " " + item.Symbol);
    runtime::TSymbolResolution found;
    found.DataType = kMainItemDataType;
    ASSERT_TRUE(H.Wrapper.ResolveSymbol(item.Symbol, found, nullptr));
    EXPECT_EQ(found.ElementCount, static_cast<std::uint32_t>(item.Count));
    if (item.Symbol.ends_with(":1")) {
      EXPECT_EQ(found.DataType, shared::idtBitField);
      continue;
    }
    EXPECT_LE(found.DataType, shared::idtU64);
    if (item.Multiplier != 1) {
      EXPECT_TRUE(IsSigned(found.DataType));
    }
  }
}

// The pages' tables, each with its number of channels (and rows), and the
// first channel a page is made for.
struct TPageTableCase {
  const char* Name;
  const TPageItemTable& Table;
  int Channels;
  int Rows;
  int First = 0;
};

TEST_P(MainItemsAgainstTheFirmware, EveryPageSymbolResolvesToAFittingVariable) {
  // Each table is resolved for every channel from First up to Channels minus one, and for every
  // row. FB input status starts at 3, so only channel 3 is checked there.
  const std::vector<TPageTableCase> tables = {{"inputs", InputItems(), 4, 1},
                                              {"output status", OutStatItems(), 12, 1},
                                              {"outputs", OutputItems(), 12, 1},
                                              {"time schedules", TimSchItems(), 12, 2},
                                              {"FB input status", InStatItems(), 4, 1, 3},
                                              {"network", ExtGlobalItems(), 1, 1},
                                              {"stations", ExtStationItems(), 6, 1},
                                              {"new station", ExtNewStationItems(), 1, 1},
                                              {"network store", ExtStoreItems(), 1, 1},
                                              {"mapping entries", MapEntryItems(), 6, 1},
                                              {"station maps", StationMapItems(), 48, 1},
                                              {"external outputs", ExtOutItems(), 12, 1}};
  for (const TPageTableCase& c : tables) {
    for (int channel = c.First; channel < c.Channels; ++channel) {
      for (int row = 0; row < c.Rows; ++row) {
        for (const TPageItemDef& item : c.Table.Items) {
          const std::string symbol = PageItemSymbol(c.Table, item, channel, row);
          SCOPED_TRACE(std::string(c.Name) + " " + symbol);
          runtime::TSymbolResolution found;
          found.DataType = kMainItemDataType;
          ASSERT_TRUE(H.Wrapper.ResolveSymbol(symbol, found, nullptr));
          EXPECT_EQ(found.ElementCount, static_cast<std::uint32_t>(item.Count));
          if (symbol.ends_with(":1")) {
            EXPECT_EQ(found.DataType, shared::idtBitField);
          } else if (item.Format == 4) {
            EXPECT_EQ(found.DataType, shared::idtI8);
          } else if (found.DataType != shared::idtEnumeration) {
            EXPECT_LE(found.DataType, shared::idtU64);
          }
          if (item.Multiplier != 1) {
            EXPECT_TRUE(IsSigned(found.DataType));
          }
        }
      }
    }
  }
  // Past the last channel nothing resolves.
  runtime::TSymbolResolution found;
  found.DataType = kMainItemDataType;
  // Channel 4 must fail for both the inputs and the FB input status, which bounds both tables at
  // four channels.
  EXPECT_FALSE(H.Wrapper.ResolveSymbol(PageItemSymbol(InputItems(), InputItems().Items.front(), 4),
                                       found, nullptr));
  EXPECT_FALSE(H.Wrapper.ResolveSymbol(
      PageItemSymbol(InStatItems(), InStatItems().Items.front(), 4), found, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Sources, MainItemsAgainstTheFirmware,
                         ::testing::Values(TSource::LoaderPlugin, TSource::DeviceBlob),
                         [](const auto& info) {
                           // Names the two instances after their source.
                           return info.param == TSource::LoaderPlugin ? "LoaderPlugin"
                                                                      : "DeviceBlob";
                         });

}  // namespace
}  // namespace surpio::desk
