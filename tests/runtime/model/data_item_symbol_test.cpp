// Symbol resolution of a data item against its project's debug information.

#include "runtime/model/data_item.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "data_item_fakes.h"

namespace surpio::runtime {
namespace {

using namespace shared;
using test::TFakeOwner;
using test::TFakeProject;
using test::TFakeResolver;
using test::THookLog;

// Each test gets an item in a fake list whose project resolves through the fake resolver. The
// resolver knows no symbol until a test adds one.
class DataItemResolve : public ::testing::Test {
 protected:
  void SetUp() override {
    Project.DebugInfo = &Resolver;
    Owner.Project = &Project;
    Item.SetList(&Owner);
  }

  // "unit.c@var" resolves to an i32 array of 4 at 0x1000.
  void AddVar(TItemDataType type = idtI32, std::uint32_t count = 4,
              std::uint32_t address = 0x1000) {
    TFakeResolver::TEntry entry;
    entry.Result.Address = MakeAddress(address, 0, 0);
    entry.Result.DataType = type;
    entry.Result.ElementCount = count;
    entry.Result.CompileUnit = "unit.c";
    Resolver.Symbols["unit.c@var"] = entry;
  }

  TFakeResolver Resolver;
  TFakeProject Project;
  TFakeOwner Owner;
  TDataItem Item;
};

// The bit position and width are kept within 64 bits. Position 60 cuts width 10 to 4, position 70
// becomes 63 with width 1, and a non-bit-field type zeroes both.
TEST_F(DataItemResolve, BitLayoutIsClamped) {
  Item.WithUpdate([&] {
    Item.SetDataType(idtBitField);
    Item.SetAddress(MakeAddress(0x10, 60, 10));
  });
  EXPECT_EQ(Item.GetAddressBitPos(), 60);
  EXPECT_EQ(Item.GetAddressBitWidth(), 4);

  Item.SetAddressBitPos(70);
  EXPECT_EQ(Item.GetAddressBitPos(), 63);
  EXPECT_EQ(Item.GetAddressBitWidth(), 1);

  Item.SetDataType(idtU8);
  EXPECT_EQ(Item.GetAddressBitPos(), 0);
  EXPECT_EQ(Item.GetAddressBitWidth(), 0);
}

TEST_F(DataItemResolve, BitFieldKeepsItsBaseType) {
  Item.WithUpdate([&] {
    Item.SetDataType(idtBitField);
    Item.SetAddress(MakeAddress(0x10, 12, 4));
  });
  EXPECT_EQ(Item.GetBaseType(), idtU8);
  EXPECT_EQ(Item.GetElementSize(), 4);
  // A format outside the type's own formats falls back to that type's first format.
  EXPECT_EQ(Item.GetFormat(), ifEdit);  // ifDec is outside a bit field's formats
}

TEST_F(DataItemResolve, FormatOutsideTheTypeBecomesItsFirstFormat) {
  Item.SetFormat(ifHex);
  Item.SetDataType(idtF32);
  EXPECT_EQ(Item.GetFormat(), ifDec);
}

// An unsigned 64-bit type's maximum is all bits; a float bound below it stays.
TEST_F(DataItemResolve, FloatBoundOfAnUnsigned64BitParameterStays) {
  // WithUpdate applies the settings together, so the bound is checked against the final type and
  // usage.
  Item.WithUpdate([&] {
    Item.SetUsage(iuParam);
    Item.SetDataType(idtU64);
    Item.SetMaximum(100.0);
  });
  EXPECT_EQ(Item.GetMaximum(), 100.0);
  Item.SetValueAsInt(500);
  EXPECT_EQ(Item.GetValueAsInt(), 100);

  // A bound above Int64 clamps the element too, which stores it unsigned.
  Item.SetMaximum(1.5e19);
  // -1 reads as all bits unsigned, so it is clamped down to the 1.5e19 bound.
  Item.SetValueAsInt(-1);  // all bits
  EXPECT_EQ(static_cast<std::uint64_t>(Item.GetValueAsInt()), 15000000000000000000u);
}

// Both bounds land in 0..255. The minimum of 500 drops to 255, and the maximum of 100 ends at 255
// as well, not below the minimum.
TEST_F(DataItemResolve, BoundsAreClampedIntoTheTypeRange) {
  Item.WithUpdate([&] {
    Item.SetUsage(iuParam);  // a value item would widen its bounds to its value
    Item.SetDataType(idtU8);
    Item.SetMinimumAsInt(500);
    Item.SetMaximumAsInt(100);
  });
  EXPECT_EQ(Item.GetMinimumAsInt(), 255);
  EXPECT_EQ(Item.GetMaximumAsInt(), 255);
}

// Setting symbol and unit counts as two settings changes. After that the item takes type i32,
// count 4 and address 0x1000, giving 16 sample bytes.
TEST_F(DataItemResolve, ResolvedSymbolGivesTypeCountAddressAndUnit) {
  AddVar();
  THookLog log;
  log.Attach(Item);
  Item.SetSymbol("var");
  Item.SetCompileUnit("unit.c");
  EXPECT_TRUE(Item.GetSymbolExists());
  EXPECT_EQ(Item.GetDataType(), idtI32);
  EXPECT_EQ(Item.GetCount(), 4);
  EXPECT_EQ(Item.GetAddressValue(), 0x1000u);
  EXPECT_EQ(Item.GetSampleBytesCopy(0).size(), 16u);
  EXPECT_EQ(log.Settings, 2);
  // ResolveSymbol returns true only when the resolution changed something.
  EXPECT_FALSE(Item.ResolveSymbol());  // nothing changed since
  EXPECT_TRUE(Item.GetCanRead());
}

// An enumeration takes the symbol's aliases and uses 2-byte elements.
TEST_F(DataItemResolve, EnumerationTakesTheAliasesOfItsSymbol) {
  TFakeResolver::TEntry entry;
  entry.Result.DataType = idtEnumeration;
  entry.Result.Address = MakeAddress(0x2000, 0, 0);
  entry.Result.CompileUnit = "unit.c";
  entry.Aliases = {{0, "off"}, {1, "on"}, {300, "boost"}};
  Resolver.Symbols["unit.c@mode"] = entry;
  Item.SetFullSymbol("unit.c@mode");
  ASSERT_EQ(Item.GetAliases().Count(), 3);
  EXPECT_EQ(Item.GetElementSize(), 2);
  EXPECT_EQ(Item.GetSampleBytesCopy(0).size(), 2u);
}

TEST_F(DataItemResolve, RetypedItemWhoseSymbolMatchesLosesRetyped) {
  AddVar(idtI16, 1, 0x1000);
  Item.WithUpdate([&] {
    Item.SetFullSymbol("unit.c@var");
    Item.SetAddressValue(0x1000);
    Item.SetRetyped(true);
  });
  EXPECT_FALSE(Item.GetRetyped());
  EXPECT_TRUE(Item.GetSymbolExists());
}

// A retyped item whose symbol moved keeps its own type, count and bit layout. It takes only the
// new address, and the symbol's own type and count are kept apart.
TEST_F(DataItemResolve, RetypedItemWhoseSymbolMovedTakesOnlyTheAddress) {
  AddVar(idtI32, 4, 0x3000);
  Item.WithUpdate([&] {
    Item.SetFullSymbol("unit.c@var");
    Item.SetDataType(idtBitField);
    Item.SetAddress(MakeAddress(0x1000, 3, 2));
    Item.SetRetyped(true);
  });
  EXPECT_TRUE(Item.GetRetyped());
  EXPECT_EQ(Item.GetDataType(), idtBitField);
  EXPECT_EQ(Item.GetCount(), 1);
  EXPECT_EQ(Item.GetAddressValue(), 0x3000u);
  EXPECT_EQ(Item.GetAddressBitPos(), 3);
  EXPECT_EQ(Item.GetAddressBitWidth(), 2);
  EXPECT_EQ(Item.GetSymbolDataType(), idtI32);
  EXPECT_EQ(Item.GetSymbolArrayCount(), 4);
}

TEST_F(DataItemResolve, EmptySymbolClearsRetypedAndReportsIt) {
  // BeginUpdate holds off change processing, so the explicit ResolveSymbol calls are the ones
  // under test.
  Item.BeginUpdate();  // keeps change processing from resolving first
  Item.SetRetyped(true);
  EXPECT_TRUE(Item.ResolveSymbol());
  EXPECT_FALSE(Item.GetRetyped());
  EXPECT_FALSE(Item.ResolveSymbol());
  Item.EndUpdate();
}

// A failed lookup clears only the exists flag and the read permission. Type and count keep their
// last resolved values.
TEST_F(DataItemResolve, FailureClearsSymbolExistsOnly) {
  AddVar();
  Item.SetFullSymbol("unit.c@var");
  ASSERT_TRUE(Item.GetSymbolExists());
  Resolver.Symbols.clear();
  EXPECT_TRUE(Item.ResolveSymbol());
  EXPECT_FALSE(Item.GetSymbolExists());
  EXPECT_EQ(Item.GetDataType(), idtI32);
  EXPECT_EQ(Item.GetCount(), 4);
  EXPECT_FALSE(Item.GetCanRead());
  EXPECT_FALSE(Item.ResolveSymbol());
}

// Without tables the resolver is never called and the item keeps its default i16 type. An item
// with no list has no project, so it cannot resolve or read.
TEST_F(DataItemResolve, WithoutTablesOrProjectTheSymbolFieldsStay) {
  AddVar();
  Resolver.Tables = false;
  Item.SetFullSymbol("unit.c@var");
  EXPECT_FALSE(Item.GetSymbolExists());
  EXPECT_EQ(Item.GetDataType(), idtI16);
  EXPECT_EQ(Resolver.Calls, 0);

  TDataItem free;
  free.SetSymbol("var");
  EXPECT_FALSE(free.ResolveSymbol());
  EXPECT_FALSE(free.GetCanRead());
}

// An element count from the resolver above kMaxCount is cut down to kMaxCount.
TEST_F(DataItemResolve, HugeArraysAreCut) {
  AddVar(idtU8, 0xFFFFFFFFu);
  Item.SetFullSymbol("unit.c@var");
  EXPECT_EQ(Item.GetCount(), TDataItem::kMaxCount);
}

}  // namespace
}  // namespace surpio::runtime
