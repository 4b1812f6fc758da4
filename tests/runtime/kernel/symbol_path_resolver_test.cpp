// Resolution of full symbols against the fixture firmware's tables, taken
// once from the ELF file through the loader plug-in and once from the packed
// blob of the same tables. Addresses and sizes are gdb's for the same
// expressions:
//   gdb -batch -ex 'p &sPhase[2].aHarm[3].iImag' -ex 'p sizeof(sPhase[2].aHarm[3].iImag)'
//   meter_dwarf4.elf
// Bit fields (gdb cannot take their address) follow ptype/o: wCode at byte 11
// bit 1 of TPhase is bit 9 of the 2-byte unit at byte 10.

#include "shared/debug_info/symbol_path_resolver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/model/value_alias.h"
#include "tests/runtime/kernel/debug_info_harness.h"

namespace surpio::runtime::test {
namespace {

using shared::ComposeSymbolText;
using shared::SplitSymbolText;
using shared::TDebugInfoView;
using shared::TItemDataType;
using shared::TSymbolPathResolver;

// One expected resolution. When StorageType or PointerSize is nullopt, the resolver must leave
// that result field at the sentinel the test sets beforehand.
struct TResolveCase {
  std::string Symbol;
  std::uint32_t Address;
  TItemDataType DataType;
  std::uint32_t ElementCount = 1;
  std::uint32_t Size = 0;  // gdb's sizeof: ElementSize of the data type times the count
  std::uint8_t BitPosition = 0;
  std::uint8_t BitWidth = 0;
  // Set only for bit fields: the data type of the unit that holds the bits, such as idtU16 for
  // wCode.
  std::optional<TItemDataType> StorageType = std::nullopt;
  // The expected enumerator names in order; they are checked only when DataType is idtEnumeration.
  std::vector<std::string> Aliases = {};
  std::string Unit = "../src/meter.c";
  std::optional<std::uint32_t> PointerSize = std::nullopt;
};

// Bytes per element of a scalar data type. It gives 0 for idtOther, bit fields and any other type,
// so those cases keep Size at 0 and skip the size check.
std::uint32_t DataTypeSize(TItemDataType type) {
  switch (type) {
    case shared::idtI8:
    case shared::idtU8:
      return 1;
    case shared::idtI16:
    case shared::idtU16:
      return 2;
    case shared::idtI32:
    case shared::idtU32:
    case shared::idtF32:
    case shared::idtEnumeration:
      return 4;
    case shared::idtI64:
    case shared::idtU64:
    case shared::idtF64:
      return 8;
    default:
      return 0;
  }
}

// Indexing adds the dimension stride. For example, aiMatrix (int16 [3][4], 0x0804c098):
// aiMatrix[1] is 0x0804c098 + 8 = 0x0804c0a0, and aiMatrix[1][2] is 0x0804c0a0 + 2*2 = 0x0804c0a4.
// A partly indexed array keeps the remaining count: 4 elements, 8 bytes.
const std::vector<TResolveCase> kCases = {
    {"../src/meter.c@sPhase[1].lPower", 0x0804c048, shared::idtI32, 1, 4},
    {"sPhase[2].aHarm[3].iImag", 0x0804c08e, shared::idtI16, 1, 2},
    {"SPHASE[2].AHARM[3].IIMAG", 0x0804c08e, shared::idtI16, 1, 2},  // letter case is ignored
    {"../SRC/METER.C@sphase[1].lpower", 0x0804c048, shared::idtI32, 1, 4},
    {"sPhase[2].aHarm", 0x0804c080, shared::idtOther, 5},  // an array of structures, not indexed
    {"sPhase[0].eMode",
     0x0804c044,
     shared::idtEnumeration,
     1,
     4,
     0,
     0,
     std::nullopt,
     {"emIdle", "emMeasure", "emDivert", "emFault"}},
    {"sPhase[1].sFlags", 0x0804c050, shared::idtOther},
    {"sPhase[1].sFlags.wCode:3", 0x0804c052, shared::idtBitField, 1, 0, 9, 3, shared::idtU16},
    {"sPhase[1].sFlags.wCode", 0x0804c052, shared::idtOther},  // without ":w" no bit field
    {"sPhase[0].sFlags.bReverse:1", 0x0804c028, shared::idtBitField, 1, 0, 1, 1, shared::idtU8},
    {"sPhase[2].sFlags.ulRange:3", 0x0804c07c, shared::idtBitField, 1, 0, 29, 3, shared::idtU32},
    {"aiMatrix", 0x0804c098, shared::idtI16, 12, 24},  // the whole array, as sizeof
    {"aRows", 0x0804c0c0, shared::idtI32, 8, 32},
    {"aiMatrix[1]", 0x0804c0a0, shared::idtI16, 4, 8},
    {"aiMatrix[2]", 0x0804c0a8, shared::idtI16, 4, 8},
    {"aiMatrix[1][2]", 0x0804c0a4, shared::idtI16, 1, 2},
    {"aRows[1][3]", 0x0804c0dc, shared::idtI32, 1, 4},
    {"kCurve", 0x0804a000, shared::idtU16, 8, 16},
    {"kCurve[5]", 0x0804a00a, shared::idtU16, 1, 2},
    {"uSample.sWords.wHigh", 0x0804c0e2, shared::idtU16, 1, 2},
    {"auSamples[2]", 0x0804c0ec, shared::idtOther},
    {"auSamples[2].abBytes[1]", 0x0804c0ed, shared::idtU8, 1, 1},  // into a union element
    {"auSamples[3].ulRaw", 0x0804c0f0, shared::idtU32, 1, 4},
    {"aeRelays[4]",
     0x0804c104,
     shared::idtEnumeration,
     1,
     4,
     0,
     0,
     std::nullopt,
     {"rsOff", "rsOn", "rsForced"}},
    {"eMeterMode",
     0x0804c004,
     shared::idtEnumeration,
     1,
     4,
     0,
     0,
     std::nullopt,
     {"emIdle", "emMeasure", "emDivert", "emFault"}},
    {"lEnergyTotal", 0x0804c000, shared::idtU32, 1, 4},
    {"llImported", 0x0804c110, shared::idtI64, 1, 8},
    {"ullExported", 0x0804c118, shared::idtU64, 1, 8},
    {"fFrequency", 0x0804c120, shared::idtF32, 1, 4},
    {"dEfficiency", 0x0804c128, shared::idtF64, 1, 8},
    {"cGrid", 0x0804c008, shared::idtI8, 1, 1},
    {"bReady", 0x0804c130, shared::idtOther},
    {"pActive", 0x0804c010, shared::idtOther, 1, 0, 0, 0, std::nullopt, {}, "../src/meter.c", 4},
    {"nTicks", 0x0804c134, shared::idtU32, 1, 4},  // both units define it: the first unit wins
    {"../src/control.c@nTicks",
     0x0804c014,
     shared::idtU32,
     1,
     4,
     0,
     0,
     std::nullopt,
     {},
     "../src/control.c"},
    {"../src/control.c@sOutputs[3].lLimit",
     0x0804c168,
     shared::idtI32,
     1,
     4,
     0,
     0,
     std::nullopt,
     {},
     "../src/control.c"},
    {"aiMatrix2D", 0x0804c170, shared::idtI16, 10, 20, 0, 0, std::nullopt, {}, "../src/control.c"},
    {"aiMatrix2D[1][4]",
     0x0804c182,
     shared::idtI16,
     1,
     2,
     0,
     0,
     std::nullopt,
     {},
     "../src/control.c"},
    {"kDefaultOutput.eState",
     0x0804a020,
     shared::idtEnumeration,
     1,
     4,
     0,
     0,
     std::nullopt,
     {"rsOff", "rsOn", "rsForced"},
     "../src/control.c"},
};

// Each entry must fail without logging a message, unlike indices outside the array, which log one.
const std::vector<std::string> kUnresolved = {
    "",
    "lNothing",
    "../src/nowhere.c@sPhase",
    "../src/control.c@sPhase",  // only declared there
    "sPhase[1].lNothing",
    "lEnergyTotal.lPower",  // a member after a base type
    "pActive.lPower",       // pointers are not followed
    "lEnergyTotal[0]",      // an index after a non-array
    "lEnergyTotal:1",       // a bit field after a non-bit field
    "*pActive",
    "sPhase[1]lPower",
};

enum class TSource { File, Blob };

// Runs every test twice: once on tables loaded from the ELF file, once on the packed blob of the
// same tables.
class Resolve : public ::testing::TestWithParam<TSource> {
 protected:
  void SetUp() override {
    if (GetParam() == TSource::File) {
      // The file path needs the loader plug-in loaded and set on the wrapper before LoadFromFile.
      // The blob path loads without it.
      ASSERT_TRUE(FHarness.Plugin.Loaded()) << FHarness.Plugin.LoadError();
      FHarness.Wrapper.SetLoader(&FHarness.Plugin);
      ASSERT_TRUE(FHarness.Wrapper.LoadFromFile(Firmware("meter_dwarf4.elf")));
    } else {
      ASSERT_TRUE(FHarness.Wrapper.LoadFromBytes(FirmwareBlob("meter_dwarf4.elf")));
    }
    // Drops anything logged while loading, so the tests' checks of Messages see only resolution
    // output.
    FHarness.Messages.clear();
  }
  TDebugInfoHarness FHarness;
};

TEST_P(Resolve, GivesGdbsAddressesTypesAndSizes) {
  TDebugInfoWrapper& debugInfo = FHarness.Wrapper;
  for (const TResolveCase& c : kCases) {
    SCOPED_TRACE(c.Symbol);
    TSymbolResolution result;
    // Sentinels: ElementCount must always be overwritten, while StorageType and PointerSize must
    // change only for cases that expect it.
    result.ElementCount = 77;
    result.PointerSize = 99;
    result.StorageType = shared::idtI64;
    TValueAliases aliases;
    // The stale entry must be replaced for enumerations and kept for every other type.
    aliases.Add(std::make_unique<TValueAlias>(42, "stale"));
    ASSERT_TRUE(debugInfo.ResolveSymbol(c.Symbol, result, &aliases));
    EXPECT_EQ(shared::AddressOf(result.Address), c.Address);
    EXPECT_EQ(shared::BitPosOf(result.Address), c.BitPosition);
    EXPECT_EQ(shared::BitWidthOf(result.Address), c.BitWidth);
    EXPECT_EQ(result.DataType, c.DataType);
    EXPECT_EQ(result.ElementCount, c.ElementCount);
    EXPECT_EQ(result.CompileUnit, c.Unit);
    EXPECT_EQ(result.StorageType, c.StorageType.value_or(shared::idtI64));
    EXPECT_EQ(result.PointerSize, c.PointerSize.value_or(99));
    // This checks the case table against gdb's sizeof, not the resolver; for example, idtI16 is 2
    // bytes, and 2 * 12 gives aiMatrix's 24.
    if (c.Size != 0) {
      EXPECT_EQ(DataTypeSize(c.DataType) * c.ElementCount, c.Size);
    }
    if (c.DataType == shared::idtEnumeration) {
      ASSERT_EQ(aliases.Count(), static_cast<int>(c.Aliases.size()));
      for (int i = 0; i < aliases.Count(); ++i) EXPECT_EQ(aliases[i].Text(), c.Aliases[i]);
      // The value of the last alias is checked as well, with the expected value chosen by how many
      // names the enumeration has.
      EXPECT_EQ(aliases[aliases.Count() - 1].Value(), c.Aliases.size() == 4 ? 7 : 5);
    } else {
      EXPECT_EQ(aliases.Count(), 1);  // untouched
    }
  }
  // A successful resolution logs nothing.
  EXPECT_TRUE(FHarness.Messages.empty());
}

TEST_P(Resolve, UnknownNamesAndMisplacedSeparatorsFindNothing) {
  for (const std::string& symbol : kUnresolved) {
    SCOPED_TRACE(symbol);
    TSymbolResolution result;
    // Preset values that a failed resolution must keep.
    result.Address = 0x1234;
    result.DataType = shared::idtF64;
    result.ElementCount = 9;
    result.CompileUnit = "kept";
    EXPECT_FALSE(FHarness.Wrapper.ResolveSymbol(symbol, result, nullptr));
    EXPECT_EQ(result.Address, 0x1234u);
    EXPECT_EQ(result.DataType, shared::idtF64);
    EXPECT_EQ(result.CompileUnit, "kept");
    EXPECT_EQ(result.ElementCount, symbol.empty() ? 9u : 1u);  // set to 1 once resolution starts
  }
  EXPECT_TRUE(FHarness.Messages.empty());
}

TEST_P(Resolve, IndicesOutsideTheArrayFailWithAMessage) {
  // The message names the failing dimension's own range; aiMatrix[1][4] passes the first index and
  // fails on the second, which allows 0..3.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sPhase[3].lPower", "Array index 3 outside 0..2"},
      {"kCurve[8]", "Array index 8 outside 0..7"},
      {"kCurve[-1]", "Array index -1 outside 0..7"},
      {"aiMatrix[1][4]", "Array index 4 outside 0..3"},
      {"kCurve[x]", "Array index is no number"},
  };
  for (const auto& [symbol, message] : cases) {
    SCOPED_TRACE(symbol);
    FHarness.Messages.clear();
    TSymbolResolution result;
    EXPECT_FALSE(FHarness.Wrapper.ResolveSymbol(symbol, result, nullptr));
    ASSERT_EQ(FHarness.Messages.size(), 1u);
    EXPECT_EQ(FHarness.Messages[0].first, 2);
    // Each message is the reason followed by the quoted symbol, and LastResolveFailure holds the
    // same text.
    EXPECT_EQ(FHarness.Messages[0].second, message + " in symbol \"" + symbol + "\"");
    EXPECT_EQ(FHarness.Wrapper.LastResolveFailure(), FHarness.Messages[0].second);
  }
}

TEST_P(Resolve, SizeRules) {
  const TDebugInfoWrapper& debugInfo = FHarness.Wrapper;
  // With one byte per address, the byte sizes below are also address steps.
  EXPECT_EQ(debugInfo.BytesPerAddress(), 1);
  const shared::TDebugInfoTables& t = *debugInfo.Tables();
  // Checks every unit's symbol of each name, so a name defined in more than one unit is checked in
  // each.
  for (std::uint32_t u = 0; u < t.UnitCount; ++u) {
    const shared::TDebugInfoUnit unit = t.Units[u];
    for (std::uint32_t s = 0; s < unit.SymbolCount; ++s) {
      const shared::TDebugInfoSymbol symbol = unit.Symbols[s];
      const std::string name = symbol.Name;
      if (name == "sPhase") {
        // The whole array: 3 elements of 40 bytes each. 40 is the step from sPhase[0].sFlags
        // (0x0804c028) to sPhase[1].sFlags (0x0804c050).
        EXPECT_EQ(debugInfo.ElementSize(symbol.TypeKind, symbol.TypeIndex), 120u);
      }
      if (name == "aiMatrix") {
        EXPECT_EQ(debugInfo.ElementSize(symbol.TypeKind, symbol.TypeIndex), 24u);
        EXPECT_EQ(debugInfo.DimensionStride(symbol.TypeIndex, 0), 8u);
        // Dimension 0 steps over a row of four int16 (8 bytes), and dimension 1 over one int16. A
        // dimension past the last one gives 0.
        EXPECT_EQ(debugInfo.DimensionStride(symbol.TypeIndex, 1), 2u);
        EXPECT_EQ(debugInfo.DimensionStride(symbol.TypeIndex, 2), 0u);
      }
      if (name == "pActive" || name == "eMeterMode") {
        // For pActive this matches the PointerSize of 4 expected in kCases.
        EXPECT_EQ(debugInfo.ElementSize(symbol.TypeKind, symbol.TypeIndex), 4u);
      }
    }
  }
  EXPECT_EQ(debugInfo.ElementSize(shared::kDebugTypeI64, 0), 8u);
  EXPECT_EQ(debugInfo.ElementSize(shared::kDebugTypeU8, 0), 1u);
  EXPECT_EQ(debugInfo.ElementSize(shared::kDebugTypeStruct, t.StructCount),
            0u);  // beyond the table
  // A kind of zero gives size 0, like an index past the end of a table.
  EXPECT_EQ(debugInfo.ElementSize(0, 0), 0u);
}

// The names File and Blob become the test-name suffixes.
INSTANTIATE_TEST_SUITE_P(Tables, Resolve, ::testing::Values(TSource::File, TSource::Blob),
                         [](const auto& info) {
                           return info.param == TSource::File ? "File" : "Blob";
                         });

TEST(SymbolText, ComposeAndSplit) {
  EXPECT_EQ(ComposeSymbolText("../src/meter.c", "sPhase[0].lPower"),
            "../src/meter.c@sPhase[0].lPower");
  EXPECT_EQ(ComposeSymbolText("", "sPhase"), "sPhase");
  std::string unit = "x";
  std::string path;
  // Splits at the first '@' only, so the rest of the text, '@' included, stays in the path.
  SplitSymbolText("../src/meter.c@a@b", unit, path);
  EXPECT_EQ(unit, "../src/meter.c");
  EXPECT_EQ(path, "a@b");
  SplitSymbolText("sPhase[1]", unit, path);
  // Without '@', the unit is cleared, not left at its earlier "x".
  EXPECT_EQ(unit, "");
  EXPECT_EQ(path, "sPhase[1]");
}

TEST(SymbolPath, DamagedTablesEndTheWalk) {
  // An array whose element type is itself, without dimensions, and a bit
  // field stored in a bit field: the walk and the size rules must end.
  shared::TDebugInfoArray loop{shared::kDebugTypeArray, 0, 0, 0, nullptr};
  shared::TDebugInfoBitField field{shared::kDebugTypeBitField, 0, 3};
  shared::TDebugInfoSymbol symbols[] = {{0x100, 0, shared::kDebugTypeArray, 0, "aLoop"},
                                        {0x200, 0, shared::kDebugTypeArray, 5, "aBeyond"}};
  shared::TDebugInfoUnit unit{"u.c", 2, symbols};
  shared::TDebugInfoTables tables{};
  tables.Version = 2;
  tables.UnitCount = 1;
  tables.Units = &unit;
  tables.ArrayCount = 1;
  tables.Arrays = &loop;
  tables.BitFieldCount = 1;
  tables.BitFields = &field;
  // The view refers to tables by address, so the changes made to unit and tables further down are
  // what the resolver reads.
  const TDebugInfoView view(&tables, 1);
  TSymbolPathResolver resolver(view);
  TSymbolResolution result;
  // Indexing an array without dimensions fails, but the bare name still resolves as idtOther.
  EXPECT_FALSE(resolver.Resolve("aLoop[1]", result));
  EXPECT_TRUE(resolver.Resolve("aLoop", result));
  EXPECT_EQ(result.DataType, shared::idtOther);
  EXPECT_TRUE(resolver.Resolve("aBeyond", result));  // index beyond the array table
  EXPECT_EQ(result.DataType, shared::idtOther);
  // Neither the self-referencing array nor the bit field stored in a bit field may keep the size
  // rules recursing; both give 0.
  EXPECT_EQ(view.ElementSize(shared::kDebugTypeArray, 0), 0u);
  EXPECT_EQ(view.ElementSize(shared::kDebugTypeBitField, 0), 0u);

  // A structure that holds itself, and a path that goes down it a long way.
  shared::TDebugInfoMember self{shared::kDebugTypeStruct, 0, 4, "a"};
  shared::TDebugInfoStruct nest{shared::kDebugStructKind, 8, 1, &self, "TNest"};
  shared::TDebugInfoSymbol nested{0x300, 0, shared::kDebugTypeStruct, 0, "sNest"};
  unit = {"u.c", 1, &nested};
  tables.StructCount = 1;
  tables.Structs = &nest;
  std::string path = "sNest";
  for (int i = 0; i < 100000; ++i) path += ".a";
  // A path this long must fail rather than be followed to its end.
  EXPECT_FALSE(resolver.Resolve(path, result));
  EXPECT_TRUE(resolver.Resolve("sNest.a.a.a", result));
  // Each ".a" adds the member's offset of 4: 0x300 + 3 * 4 = 0x30C.
  EXPECT_EQ(shared::AddressOf(result.Address), 0x30Cu);
}

}  // namespace
}  // namespace surpio::runtime::test
