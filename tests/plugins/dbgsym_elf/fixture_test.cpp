// The tables of the fixture firmware, built with DWARF 2, 3 and 4, against
// what readelf --debug-dump=info and gdb say of the same files:
//   gdb -batch -ex 'p &sPhase' -ex 'p sizeof(sPhase)' meter_dwarf4.elf
//   gdb -batch -ex 'ptype/o struct TPhaseFlags' meter_dwarf4.elf
// The three builds lay the data out identically, so one table serves all.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/plugins/dbgsym_elf/loader_harness.h"

namespace surpio::dbgsym::test {
namespace {

using shared::TDebugInfoTables;

// Bytes of a type, from the tables alone.
std::uint32_t SizeOf(const TDebugInfoTables& t, std::uint32_t kind, std::uint32_t index) {
  // Kinds 1 to 10 have fixed sizes of 1, 2, 4 or 8 bytes; 256, 261 and 262 read ByteSize from
  // Structs, 257 from Arrays, 259 reads Size from Pointers and 260 reads ByteSize from Enums. Any
  // other kind, 0 included, gives 0, which the expected table uses for variables with no size.
  switch (kind) {
    case 1:
    case 2:
      return 1;
    case 3:
    case 4:
      return 2;
    case 5:
    case 6:
    case 9:
      return 4;
    case 7:
    case 8:
    case 10:
      return 8;
    case 256:
    case 261:
    case 262:
      return t.Structs[index].ByteSize;
    case 257:
      return t.Arrays[index].ByteSize;
    case 259:
      return t.Pointers[index].Size;
    case 260:
      return t.Enums[index].ByteSize;
    default:
      return 0;
  }
}

// One expected global variable: its unit, name, address, kind, constant flag and the size that
// SizeOf derives from the tables.
struct TVariableCase {
  std::string_view Unit;
  std::string_view Name;
  std::uint32_t Address;  // gdb: p &name
  std::uint32_t Kind;
  std::uint32_t Constant;
  std::uint32_t Size;  // gdb: p sizeof(name); 0 where the kind has no size
};

// Unit names appear exactly as the tables hold them, relative path included, and are compared as
// whole strings.
constexpr std::string_view kMeter = "../src/meter.c";
constexpr std::string_view kControl = "../src/control.c";

// In table order: sorted by name without regard to letter case.
const std::vector<TVariableCase> kVariables = {
    {kMeter, "aeRelays", 0x0804c0f4, 257, 0, 24},
    {kMeter, "aiMatrix", 0x0804c098, 257, 0, 24},
    {kMeter, "aRows", 0x0804c0c0, 257, 0, 32},
    {kMeter, "auSamples", 0x0804c0e4, 257, 0, 16},
    {kMeter, "bReady", 0x0804c130, 0, 0, 0},  // _Bool: no supported kind
    {kMeter, "cGrid", 0x0804c008, 1, 0, 1},
    {kMeter, "dEfficiency", 0x0804c128, 10, 0, 8},
    {kMeter, "eMeterMode", 0x0804c004, 260, 0, 4},
    {kMeter, "fFrequency", 0x0804c120, 9, 0, 4},
    {kMeter, "kCurve", 0x0804a000, 257, 1, 16},
    {kMeter, "lEnergyTotal", 0x0804c000, 6, 0, 4},  // volatile TEnergy -> TCounter -> uint32
    {kMeter, "llImported", 0x0804c110, 7, 0, 8},
    {kMeter, "nTicks", 0x0804c134, 6, 0, 4},
    {kMeter, "pActive", 0x0804c010, 259, 0, 4},
    {kMeter, "pcFirst", 0x0804bff0, 259, 1, 4},
    {kMeter, "pName", 0x0804c00c, 259, 1, 4},  // a pointer to const data counts as constant
    {kMeter, "sPhase", 0x0804c020, 257, 0, 120},
    {kMeter, "ullExported", 0x0804c118, 8, 0, 8},
    {kMeter, "uSample", 0x0804c0e0, 261, 0, 4},
    {kControl, "aiMatrix2D", 0x0804c170, 257, 0, 20},
    {kControl, "kDefaultOutput", 0x0804a018, 256, 1, 12},
    {kControl, "nTicks", 0x0804c014, 6, 0, 4},
    {kControl, "sOutputs", 0x0804c140, 257, 0, 48},
};

// Runs once for each of the three builds. SetUp requires a successful load, non-null tables and an
// empty log, so every test starts from tables whose load sent no message.
class Fixture : public ::testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override {
    ASSERT_EQ(FHarness.LoadFile(FixturePath(GetParam())), shared::kDebugInfoLoadOk);
    ASSERT_NE(FHarness.Tables(), nullptr);
    EXPECT_TRUE(FHarness.Log().empty());
  }
  TLoaderHarness FHarness;
};

// Walks units and then symbols in order against kVariables, so a missing, extra or reordered
// symbol shows up at the first row it shifts.
TEST_P(Fixture, ListsEveryDefinedVariableWithAddressKindAndSize) {
  const TDebugInfoTables& t = *FHarness.Tables();
  EXPECT_EQ(t.Version, 2u);
  EXPECT_TRUE(t.HostText == nullptr);
  EXPECT_EQ(t.BytesPerAddress, 0u);
  ASSERT_EQ(t.UnitCount, 2u);
  EXPECT_EQ(NameOf(t.Units[0].Name), kMeter);
  EXPECT_EQ(NameOf(t.Units[1].Name), kControl);

  // next counts symbols across both units; the ASSERT_LT stops before reading past kVariables when
  // the tables hold more symbols than expected.
  std::size_t next = 0;
  for (std::uint32_t u = 0; u < t.UnitCount; ++u) {
    for (std::uint32_t s = 0; s < t.Units[u].SymbolCount; ++s, ++next) {
      ASSERT_LT(next, kVariables.size());
      const TVariableCase& expected = kVariables[next];
      const shared::TDebugInfoSymbol& symbol = t.Units[u].Symbols[s];
      SCOPED_TRACE(std::string(expected.Name));
      EXPECT_EQ(NameOf(t.Units[u].Name), expected.Unit);
      EXPECT_EQ(NameOf(symbol.Name), expected.Name);
      EXPECT_EQ(symbol.Address, expected.Address);
      EXPECT_EQ(symbol.TypeKind, expected.Kind);
      EXPECT_EQ(symbol.Constant, expected.Constant);
      EXPECT_EQ(SizeOf(t, symbol.TypeKind, symbol.TypeIndex), expected.Size);
    }
  }
  // Catches the opposite case, where the tables hold fewer symbols than kVariables.
  EXPECT_EQ(next, kVariables.size());
}

TEST_P(Fixture, DeclarationsAreNotListedButTheirDefinitionsAre) {
  // control.c only declares sPhase, lEnergyTotal and kCurve (extern in
  // meter.h); meter.c defines them through DW_AT_specification.
  for (const std::string_view name : {"sPhase", "lEnergyTotal", "kCurve"}) {
    // Symbol searches a single unit, so null under control.c and a match under meter.c mean the
    // declaration is dropped and each variable is listed once.
    EXPECT_EQ(FHarness.Symbol(kControl, name), nullptr) << name;
    EXPECT_NE(FHarness.Symbol(kMeter, name), nullptr) << name;
  }
  // Function locals are no globals.
  EXPECT_EQ(FHarness.Symbol(kMeter, "stackLocal"), nullptr);
}

// One expected member: the name of its structure, its byte offset and its kind.
struct TMemberCase {
  std::string_view Struct;
  std::string_view Member;
  std::uint32_t Offset;  // gdb: ptype/o
  std::uint32_t Kind;
};

// The three TSample members all start at offset 0; TSample is then checked to be a union.
TEST_P(Fixture, MemberOffsetsAndKinds) {
  static const std::vector<TMemberCase> kMembers = {
      {"TPhase", "lPower", 0, 5},     {"TPhase", "uVoltage", 4, 4},  {"TPhase", "uCurrent", 6, 4},
      {"TPhase", "sFlags", 8, 256},   {"TPhase", "aHarm", 16, 257},  {"TPhase", "eMode", 36, 260},
      {"THarmonic", "iReal", 0, 3},   {"THarmonic", "iImag", 2, 3},  {"TSample", "ulRaw", 0, 6},
      {"TSample", "abBytes", 0, 257}, {"TSample", "sWords", 0, 256}, {"TOutput", "bPriority", 0, 2},
      {"TOutput", "bChannel", 1, 2},  {"TOutput", "lLimit", 4, 5},   {"TOutput", "eState", 8, 260},
  };
  // Struct returns the first structure with the given name, and Member returns null when the
  // structure or the member is missing; the ASSERT stops before that null is read.
  for (const TMemberCase& c : kMembers) {
    SCOPED_TRACE(std::string(c.Struct) + "." + std::string(c.Member));
    const shared::TDebugInfoMember* member =
        TLoaderHarness::Member(FHarness.Struct(c.Struct), c.Member);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Offset, c.Offset);
    EXPECT_EQ(member->TypeKind, c.Kind);
  }
  const TDebugInfoTables& t = *FHarness.Tables();
  EXPECT_EQ(FHarness.Struct("TPhase")->ByteSize, 40u);
  EXPECT_EQ(FHarness.Struct("TSample")->Kind, shared::kDebugUnionKind);
  // The nested structure is the one named TPhaseFlags; the union's inner
  // structure has no name.
  const auto* flags = TLoaderHarness::Member(FHarness.Struct("TPhase"), "sFlags");
  EXPECT_EQ(NameOf(t.Structs[flags->TypeIndex].Name), "TPhaseFlags");
  const auto* words = TLoaderHarness::Member(FHarness.Struct("TSample"), "sWords");
  EXPECT_TRUE(t.Structs[words->TypeIndex].Name == nullptr);
}

// One expected bit field of TPhaseFlags: the kind of its storage unit, its position and width, and
// gdb's bit counted from the start of the structure.
struct TBitCase {
  std::string_view Member;
  std::uint32_t StorageKind;
  std::uint32_t Position;  // from the storage unit's least significant bit
  std::uint32_t Width;
  std::uint32_t GdbBit;  // gdb ptype/o: byte * 8 + bit from the structure's start
};

TEST_P(Fixture, BitFieldPositionsInOneTwoAndFourByteStorage) {
  // DWARF counts the offset from the storage unit's most significant bit:
  // position = storage bits - bit offset - bit size.
  static const std::vector<TBitCase> kBits = {
      {"bOverload", 2, 0, 1, 0},  // 1 byte, bit offset 7, size 1: 8 - 7 - 1 = 0
      {"bReverse", 2, 1, 1, 1},
      {"bSpare", 2, 2, 6, 2},
      {"wFiller", 4, 0, 9, 16},
      {"wCode", 4, 9, 3, 25},  // 2 bytes, offset 4, size 3: 16 - 4 - 3 = 9
      {"wLevel", 4, 12, 4, 28},
      {"ulCount", 6, 0, 29, 32},
      {"ulRange", 6, 29, 3, 61},  // 4 bytes, offset 0, size 3: 32 - 0 - 3 = 29
  };
  // The last check ties the loader to gdb: byte offset times 8 plus position. For wCode, gdb bit
  // 25 and position 9 need a byte offset of (25 - 9) / 8 = 2.
  const TDebugInfoTables& t = *FHarness.Tables();
  for (const TBitCase& c : kBits) {
    SCOPED_TRACE(std::string(c.Member));
    const shared::TDebugInfoMember* member =
        TLoaderHarness::Member(FHarness.Struct("TPhaseFlags"), c.Member);
    ASSERT_NE(member, nullptr);
    // Kind and index are asserted before BitFields is indexed, so a wrong member fails here and is
    // never read out of range.
    ASSERT_EQ(member->TypeKind, shared::kDebugTypeBitField);
    ASSERT_LT(member->TypeIndex, t.BitFieldCount);
    const shared::TDebugInfoBitField& bits = t.BitFields[member->TypeIndex];
    EXPECT_EQ(bits.StorageKind, c.StorageKind);
    EXPECT_EQ(bits.BitPosition, c.Position);
    EXPECT_EQ(bits.BitWidth, c.Width);
    EXPECT_EQ(member->Offset * 8 + bits.BitPosition, c.GdbBit);
  }
}

// dims returns a symbol's array dimensions, or an empty vector when the symbol is missing or not
// kind 257, so a wrong kind fails the comparison and never indexes Arrays with another table's
// index.
TEST_P(Fixture, ArrayDimensionsOutermostFirst) {
  const TDebugInfoTables& t = *FHarness.Tables();
  const auto dims = [&](std::string_view unit, std::string_view name) {
    const shared::TDebugInfoSymbol* symbol = FHarness.Symbol(unit, name);
    EXPECT_NE(symbol, nullptr) << name;
    if (symbol == nullptr || symbol->TypeKind != 257) return std::vector<std::uint32_t>{};
    const shared::TDebugInfoArray& array = t.Arrays[symbol->TypeIndex];
    return std::vector<std::uint32_t>(array.Dimensions, array.Dimensions + array.DimensionCount);
  };
  // 3 by 4 is 12 elements; with the I16 element kind checked below, that gives the 24 bytes in
  // kVariables.
  EXPECT_EQ(dims(kMeter, "aiMatrix"), (std::vector<std::uint32_t>{3, 4}));
  EXPECT_EQ(dims(kMeter, "aRows"),
            (std::vector<std::uint32_t>{2, 4}));  // TRow aRows[2]: int32[2][4]
  // One dimension of 3 TPhase elements at 40 bytes each gives the 120 bytes listed for sPhase.
  EXPECT_EQ(dims(kMeter, "sPhase"), (std::vector<std::uint32_t>{3}));
  // Eight elements and 16 bytes in kVariables mean 2 bytes each, matching the U16 element kind
  // checked below.
  EXPECT_EQ(dims(kMeter, "kCurve"), (std::vector<std::uint32_t>{8}));
  // 2 by 5 gives 10 elements for the 20 bytes listed for aiMatrix2D.
  EXPECT_EQ(dims(kControl, "aiMatrix2D"), (std::vector<std::uint32_t>{2, 5}));

  const shared::TDebugInfoArray& matrix = t.Arrays[FHarness.Symbol(kMeter, "aiMatrix")->TypeIndex];
  EXPECT_EQ(matrix.ElementKind, shared::kDebugTypeI16);
  const shared::TDebugInfoArray& phases = t.Arrays[FHarness.Symbol(kMeter, "sPhase")->TypeIndex];
  EXPECT_EQ(phases.ElementKind, shared::kDebugTypeStruct);
  EXPECT_EQ(NameOf(t.Structs[phases.ElementIndex].Name), "TPhase");
  const shared::TDebugInfoArray& curve = t.Arrays[FHarness.Symbol(kMeter, "kCurve")->TypeIndex];
  EXPECT_EQ(curve.ElementKind, shared::kDebugTypeU16);
}

// Enumerators keep their declared order and values, including the jump from 2 to 7, and an
// anonymous enumeration has a null name.
TEST_P(Fixture, EnumeratorsAndPointers) {
  const TDebugInfoTables& t = *FHarness.Tables();
  const shared::TDebugInfoSymbol* mode = FHarness.Symbol(kMeter, "eMeterMode");
  ASSERT_EQ(mode->TypeKind, shared::kDebugTypeEnum);
  const shared::TDebugInfoEnum& modes = t.Enums[mode->TypeIndex];
  EXPECT_EQ(modes.ByteSize, 4u);
  EXPECT_TRUE(modes.Name == nullptr);  // typedef enum { ... } TMeterMode
  ASSERT_EQ(modes.EnumeratorCount, 4u);
  const std::vector<std::pair<std::string, std::uint32_t>> expected = {
      {"emIdle", 0}, {"emMeasure", 1}, {"emDivert", 2}, {"emFault", 7}};
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(NameOf(modes.Enumerators[i].Name), expected[i].first);
    EXPECT_EQ(modes.Enumerators[i].Value, expected[i].second);
  }
  // Enum matches on the first enumerator's name, so it also finds enumerations without a name.
  const shared::TDebugInfoEnum* relays = FHarness.Enum("rsOff");
  ASSERT_NE(relays, nullptr);
  EXPECT_EQ(NameOf(relays->Name), "TRelayState");
  EXPECT_EQ(relays->Enumerators[2].Value, 5u);

  // pActive's pointer entry is 4 bytes wide and leads to the TPhase structure; pName's target is
  // checked by kind alone.
  const shared::TDebugInfoPointer& active =
      t.Pointers[FHarness.Symbol(kMeter, "pActive")->TypeIndex];
  EXPECT_EQ(active.Size, 4u);
  EXPECT_EQ(active.TargetKind, shared::kDebugTypeStruct);
  EXPECT_EQ(NameOf(t.Structs[active.TargetIndex].Name), "TPhase");
  const shared::TDebugInfoPointer& name = t.Pointers[FHarness.Symbol(kMeter, "pName")->TypeIndex];
  EXPECT_EQ(name.TargetKind, shared::kDebugTypeI8);
}

TEST_P(Fixture, SymbolFilterSelectsConstantsOrTheRest) {
  // Flattens all symbol names unit by unit; null tables give an empty list.
  const auto names = [](TLoaderHarness& h) {
    std::vector<std::string> result;
    const TDebugInfoTables* t = h.Tables();
    for (std::uint32_t u = 0; t != nullptr && u < t->UnitCount; ++u) {
      for (std::uint32_t s = 0; s < t->Units[u].SymbolCount; ++s)
        result.push_back(NameOf(t->Units[u].Symbols[s].Name));
    }
    return result;
  };
  // symbol_type 2 keeps constants only, 1 keeps the rest and 3 keeps none.
  TLoaderHarness constants(TLoaderSettings{0, 2});
  ASSERT_EQ(constants.LoadFile(FixturePath(GetParam())), 0u);
  EXPECT_EQ(names(constants),
            (std::vector<std::string>{"kCurve", "pcFirst", "pName", "kDefaultOutput"}));

  TLoaderHarness variables(TLoaderSettings{0, 1});
  ASSERT_EQ(variables.LoadFile(FixturePath(GetParam())), 0u);
  // kVariables has 23 rows, and 4 of them are the constants listed above, so 19 names remain.
  EXPECT_EQ(names(variables).size(), kVariables.size() - 4);

  TLoaderHarness none(TLoaderSettings{0, 3});
  ASSERT_EQ(none.LoadFile(FixturePath(GetParam())), 0u);
  EXPECT_TRUE(names(none).empty());
  ASSERT_NE(none.Tables(), nullptr);
  // With no symbols left, no unit is listed, but the structure table is still built.
  EXPECT_EQ(none.Tables()->UnitCount, 0u);  // units without symbols are left out
  EXPECT_GT(none.Tables()->StructCount, 0u);
}

// Each test name takes six characters from index 6 of the file name, so "meter_dwarf4.elf" gives
// "dwarf4".
INSTANTIATE_TEST_SUITE_P(Dwarf234, Fixture,
                         ::testing::Values("meter_dwarf2.elf", "meter_dwarf3.elf",
                                           "meter_dwarf4.elf"),
                         [](const auto& info) { return std::string(info.param.substr(6, 6)); });

// The DWARF 5 unit is skipped with one level 2 message, and only meter.c remains as a unit.
TEST(FixtureMixedDwarf, TheDwarf4UnitLoadsBesideASkippedDwarf5Unit) {
  // control.c built for DWARF 5 and linked first, meter.c for DWARF 4.
  TLoaderHarness h;
  ASSERT_EQ(h.LoadFile(FixturePath("meter_mixed_dwarf4_5.elf")), shared::kDebugInfoLoadOk);
  const TDebugInfoTables& t = *h.Tables();
  ASSERT_EQ(t.UnitCount, 1u);
  EXPECT_EQ(NameOf(t.Units[0].Name), kMeter);
  // The same variables as the other builds; the link order moves addresses.
  std::size_t meterVariables = 0;
  for (const TVariableCase& expected : kVariables) {
    if (expected.Unit != kMeter) continue;
    ++meterVariables;
    SCOPED_TRACE(std::string(expected.Name));
    const shared::TDebugInfoSymbol* symbol = h.Symbol(kMeter, expected.Name);
    ASSERT_NE(symbol, nullptr);
    EXPECT_NE(symbol->Address, 0u);
    EXPECT_EQ(symbol->TypeKind, expected.Kind);
    EXPECT_EQ(symbol->Constant, expected.Constant);
    EXPECT_EQ(SizeOf(t, symbol->TypeKind, symbol->TypeIndex), expected.Size);
  }
  EXPECT_EQ(t.Units[0].SymbolCount, meterVariables);
  ASSERT_EQ(h.Log().size(), 1u);
  EXPECT_EQ(h.Log()[0],
            (std::pair<int, std::string>{
                2,
                "Skipped 1 compile unit of a DWARF version this loader does not read (version 5 "
                "at offset 0); DWARF 2, 3 and 4 are read"}));
}

// A file with only DWARF 5 gives a format error, no tables and one level 1 line naming the
// version.
TEST(FixtureDwarf5, IsRefusedNamingTheVersion) {
  TLoaderHarness harness;
  EXPECT_EQ(harness.LoadFile(FixturePath("meter_dwarf5.elf")), shared::kDebugInfoLoadFormatError);
  EXPECT_EQ(harness.Tables(), nullptr);
  EXPECT_EQ(harness.CountLog(1, "DWARF version 5"), 1u);
}

}  // namespace
}  // namespace surpio::dbgsym::test
