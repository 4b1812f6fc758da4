// How an item's values travel: read requests, collection areas, taking
// received data, and writes as local changes or device commands.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data_item_fakes.h"
#include "runtime/model/data_item.h"

namespace surpio::runtime {
namespace {

using namespace shared;
using Bytes = std::vector<std::uint8_t>;

// An item in a fake list of a connected fake project with a thread. With a
// symbol it resolves to u16 x 4 at 0x100; without one it is placed by address.
struct ItemRig {
  explicit ItemRig(bool bySymbol = true) {
    Owner.Project = &Project;
    Project.DebugInfo = &Resolver;
    Project.Collections = &Collections;
    Project.Connected = true;
    Collections.Ids["read"] = 2;
    test::TFakeResolver::TEntry entry;
    entry.Result.Address = MakeAddress(0x100, 0, 0);
    entry.Result.DataType = idtU16;
    entry.Result.ElementCount = 4;
    entry.Result.CompileUnit = "unit.c";
    Resolver.Symbols["unit.c@aw"] = entry;
    Item.SetList(&Owner);
    Owner.Held = &Item;
    if (bySymbol) Item.SetFullSymbol("unit.c@aw");
    Log.Attach(Item);
  }

  test::TFakeResolver Resolver;
  test::TFakeCollections Collections;
  test::TFakeProject Project;
  test::TFakeOwner Owner;
  TDataItem Item;
  test::THookLog Log;
};

struct TriggerCase {
  TItemUsage Usage;
  bool Requested;  // before
  bool Flag;
  bool Expected;
};

class TriggerRead : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerRead, MarksEveryItemOnFalseAndParametersAlways) {
  const auto& c = GetParam();
  TDataItem item;
  item.SetUsage(c.Usage);
  if (c.Requested) item.TriggerRead(false);
  item.TriggerRead(c.Flag);
  EXPECT_EQ(item.GetReadRequested(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TriggerRead,
                         ::testing::Values(TriggerCase{iuValue, false, false, true},
                                           TriggerCase{iuValue, false, true, false},
                                           TriggerCase{iuValue, true, true, true},
                                           TriggerCase{iuParam, false, true, true},
                                           TriggerCase{iuCaption, false, false, true}));

TEST(DataItemFlow, AddsWholeElementsAtAddressPlusOffsetToTheListsCollection) {
  ItemRig r;
  r.Item.SetAddressOffset(6);
  r.Item.AddToReadCollection();
  ASSERT_EQ(r.Collections.Added.size(), 1u);
  const auto& area = r.Collections.Added[0];
  EXPECT_EQ(area.Index, 2);
  EXPECT_EQ(area.Address, MakeAddress(0x106, 0, 0));
  EXPECT_EQ(area.Size, 8);
  EXPECT_EQ(area.ElementSize, 2);

  // A bit field still reads its whole storage element.
  ItemRig bits(false);
  bits.Item.SetDataType(idtBitField);
  bits.Item.SetAddress(MakeAddress(0x40, 3, 2));
  bits.Item.AddToReadCollection();
  ASSERT_EQ(bits.Collections.Added.size(), 1u);
  EXPECT_EQ(bits.Collections.Added[0].Address, MakeAddress(0x40, 0, 0));

  r.Owner.ReadCollectionId = "gone";
  r.Item.AddToReadCollection();
  r.Owner.ReadCollectionId = "read";
  r.Project.Collections = nullptr;  // no thread
  r.Item.AddToReadCollection();
  r.Project.Collections = &r.Collections;
  r.Item.SetUsage(iuCaption);
  r.Item.AddToReadCollection();
  EXPECT_EQ(r.Collections.Added.size(), 1u);
}

TEST(DataItemFlow, ARequestedReadAnnouncesOnceAndUnchangedDataThenStaySilent) {
  ItemRig r;
  r.Collections.Samples[{2, 0x100}] = {Bytes{1, 0, 2, 0, 3, 0, 4, 0}};
  r.Item.UpdateFromCollection(2);  // first data: the bytes changed
  EXPECT_EQ(r.Log.Value, 1);
  EXPECT_TRUE(r.Item.GetDataReceived());
  EXPECT_TRUE(r.Item.GetValueModified());
  EXPECT_EQ(r.Item.GetValuesAsInt(3), 4);
  EXPECT_EQ(r.Item.GetMaximumAsInt(), 4);  // a value widens its range
  EXPECT_EQ(r.Log.MinMax, 1);

  r.Item.UpdateFromCollection(2);  // same bytes, no request
  EXPECT_EQ(r.Log.Value, 1);
  EXPECT_FALSE(r.Item.GetValueModified());

  r.Item.TriggerRead(false);
  r.Item.UpdateFromCollection(2);  // same bytes, requested
  EXPECT_EQ(r.Log.Value, 2);
  EXPECT_FALSE(r.Item.GetReadRequested());
  r.Item.UpdateFromCollection(2);
  EXPECT_EQ(r.Log.Value, 2);

  r.Collections.Samples[{2, 0x100}] = {Bytes(8, 1), Bytes(8, 2)};  // two samples
  r.Item.UpdateFromCollection(2);
  EXPECT_EQ(r.Item.GetSampleCount(), 2);
  EXPECT_EQ(r.Log.Value, 3);
}

TEST(DataItemFlow, AParameterWithoutRequestKeepsItsValuesButReceives) {
  ItemRig r;
  r.Item.SetUsage(iuParam);
  r.Item.SetMaximumAsInt(1000);  // a parameter is clamped into its bounds
  r.Item.SetValuesAsInt(0, 9);
  r.Log = {};
  r.Log.Attach(r.Item);
  r.Collections.Samples[{2, 0x100}] = {Bytes{1, 0, 2, 0, 3, 0, 4, 0}};
  r.Item.UpdateFromCollection(2);
  EXPECT_TRUE(r.Item.GetDataReceived());
  EXPECT_EQ(r.Item.GetValuesAsInt(0), 9);
  EXPECT_EQ(r.Log.Calls, 0);

  r.Item.TriggerRead(true);  // a parameter is marked by a true flag too
  r.Item.UpdateFromCollection(2);
  EXPECT_EQ(r.Item.GetValuesAsInt(0), 1);
  EXPECT_EQ(r.Log.Value, 1);
}

TEST(DataItemFlow, NothingIsTakenWithoutReadRightThreadOrData) {
  ItemRig r;
  r.Collections.Samples[{2, 0x100}] = {Bytes(8, 7)};
  r.Project.Rights = ~0x8000u;
  r.Item.UpdateFromCollection(2);
  r.Project.Rights = ~0u;
  r.Item.UpdateFromCollection(5);  // a collection without the item's area
  r.Project.Collections = nullptr;
  r.Item.UpdateFromCollection(2);
  EXPECT_FALSE(r.Item.GetDataReceived());
  EXPECT_EQ(r.Log.Calls, 0);
}

struct WriteCase {
  const char* Name;
  TItemDataType Type;
  std::int32_t Count;
  std::int32_t BytesPerAddress;
  TAddressValue Address;
  int Index;
  std::int64_t Number;
  std::uint32_t WrittenAt;
  Bytes Data;
  Bytes Mask;
};

class WriteElement : public ::testing::TestWithParam<WriteCase> {};

// Values go to the device at once, in whole address units with the mask on
// the element's own bits; the item's bytes wait for the next read.
TEST_P(WriteElement, QueuesAMaskedWriteOfTheElement) {
  const auto& c = GetParam();
  ItemRig r(false);
  r.Project.BytesPerAddress = c.BytesPerAddress;
  r.Item.SetDataType(c.Type);
  r.Item.SetCount(c.Count);
  r.Item.SetAddress(c.Address);
  r.Item.SetAddressOffset(1);
  r.Item.SetWriteDelayMS(25);
  const Bytes before = r.Item.GetSampleBytesCopy(0);
  r.Item.SetValuesToWriteAsInt(c.Index, c.Number);
  ASSERT_EQ(r.Project.Writes.size(), 1u);
  const auto& w = r.Project.Writes[0];
  EXPECT_EQ(w.Address, c.WrittenAt);
  EXPECT_EQ(w.Data, c.Data);
  EXPECT_EQ(w.Mask, c.Mask);
  EXPECT_EQ(w.Delay, 25);
  EXPECT_EQ(r.Item.GetSampleBytesCopy(0), before);
  EXPECT_TRUE(r.Owner.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriteElement,
    ::testing::Values(
        WriteCase{"U16Index3TwoBytesPerAddress", idtU16, 4, 2, MakeAddress(0x100, 0, 0), 3, 0x1234,
                  0x100 + 1 + 3, {0x34, 0x12}, {0xFF, 0xFF}},
        WriteCase{"U16Index1OneBytePerAddress", idtU16, 4, 1, MakeAddress(0x100, 0, 0), 1, 0x1234,
                  0x100 + 1 + 2, {0x34, 0x12}, {0xFF, 0xFF}},
        WriteCase{"BitFieldMaskOnItsBits", idtBitField, 1, 1, MakeAddress(0x40, 3, 2), 0, 3, 0x41,
                  {0x18}, {0x18}},
        WriteCase{"ByteInTwoByteUnit", idtU8, 4, 2, MakeAddress(0x100, 0, 0), 3, 0xAB,
                  0x100 + 1 + 1, {0x00, 0xAB}, {0x00, 0xFF}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A number beyond an integer element's range goes to the device as the
// nearest number the element holds, not as its low bits; a bit field takes
// the low bits as it always did.
TEST(DataItemFlow, AWriteBeyondTheElementsRangeSendsItsNearestBound) {
  struct TCase {
    TItemDataType Type;
    TAddressValue Address;
    std::int64_t Number;
    Bytes Data;
  };
  const std::vector<TCase> cases = {
      {idtI16, MakeAddress(0x100, 0, 0), -40000, {0x00, 0x80}},
      {idtI16, MakeAddress(0x100, 0, 0), 99999, {0xFF, 0x7F}},
      {idtU8, MakeAddress(0x100, 0, 0), 300, {0xFF}},
      {idtU32, MakeAddress(0x100, 0, 0), -1, {0x00, 0x00, 0x00, 0x00}},
      {idtI32, MakeAddress(0x100, 0, 0), 0x80000000ll, {0xFF, 0xFF, 0xFF, 0x7F}},
      {idtBitField, MakeAddress(0x100, 3, 2), 5, {0x08}},  // 5 in two bits is 1
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + " " + std::to_string(c.Number));
    ItemRig r(false);
    r.Item.SetDataType(c.Type);
    r.Item.SetCount(1);
    r.Item.SetAddress(c.Address);
    r.Item.SetValueToWriteAsInt(c.Number);
    ASSERT_EQ(r.Project.Writes.size(), 1u);
    EXPECT_EQ(r.Project.Writes[0].Data, c.Data);
  }
}

TEST(DataItemFlow, AParameterWriteIsALocalClampedChange) {
  ItemRig r;
  r.Item.SetUsage(iuParam);
  r.Item.SetMaximumAsInt(100);
  r.Log = {};
  r.Log.Attach(r.Item);
  r.Item.SetValuesToWriteAsInt(2, 500);
  EXPECT_EQ(r.Item.GetValuesAsInt(2), 100);
  EXPECT_EQ(r.Log.Value, 1);
  r.Item.SetValuesToWriteAsInt(2, 100);  // unchanged: a notification without change
  EXPECT_EQ(r.Log.Calls, 2);
  EXPECT_EQ(r.Log.Value, 1);
  EXPECT_TRUE(r.Project.Writes.empty());
}

// A write that cannot be made is reported with the item's symbol and title
// and changes nothing.
TEST(DataItemFlow, RefusedWritesAreReported) {
  const std::string cannotNow =
      "Can't write value of data item \"unit.c@aw (Level)\" now, either you are disconnected or "
      "don't have permissions.";
  const std::string unknown =
      "Can't write the value of data item \"unit.c@gone (Level)\" to target system because "
      "either assigned debug symbol is invalid or debug info is not loaded!";
  {
    ItemRig r;
    r.Item.SetTitle("Level");
    r.Project.Connected = false;
    r.Item.SetValueToWrite(1);
    r.Project.Connected = true;
    r.Project.Rights = ~0x10000u;
    r.Item.SetValueToWriteAsText("2");
    EXPECT_EQ(r.Owner.Messages, (std::vector<std::string>{cannotNow, cannotNow}));
    EXPECT_TRUE(r.Project.Writes.empty());
  }
  {
    ItemRig r;
    r.Item.SetTitle("Level");
    r.Item.SetFullSymbol("unit.c@gone");
    r.Item.SetValueToWriteAsInt(1);
    r.Item.SetUsage(iuParam);
    r.Item.SetValueToWriteAsInt(1);
    EXPECT_EQ(r.Owner.Messages, (std::vector<std::string>{unknown, unknown}));
    EXPECT_EQ(r.Item.GetValueAsInt(), 0);
    r.Item.SetValuesToWriteAsInt(7, 1);  // no such element: nothing at all
    EXPECT_EQ(r.Owner.Messages.size(), 2u);
  }
}

TEST(DataItemFlow, AsciiTextGoesOutAsOneWriteOfTheWholeArray) {
  ItemRig r(false);
  r.Item.SetDataType(idtU8);
  r.Item.SetCount(4);
  r.Item.SetFormat(ifAscii);
  r.Item.SetAddress(MakeAddress(0x200, 0, 0));
  r.Item.WriteValue("AB");
  ASSERT_EQ(r.Project.Writes.size(), 1u);
  EXPECT_EQ(r.Project.Writes[0].Address, 0x200u);
  EXPECT_EQ(r.Project.Writes[0].Data, (Bytes{'A', 'B', 0, 0}));
  EXPECT_TRUE(r.Project.Writes[0].Mask.empty());
  EXPECT_EQ(r.Item.GetAllValuesAsText(), "");

  r.Item.SetUsage(iuParam);
  r.Item.WriteValue("Hi");
  EXPECT_EQ(r.Item.GetAllValuesAsText(), "Hi");
  EXPECT_EQ(r.Project.Writes.size(), 1u);

  r.Item.SetMaximumAsInt(255);
  r.Item.SetFormat(ifDec);
  r.Item.WriteValue("No");  // not an ascii item: nothing
  EXPECT_EQ(r.Item.GetAllValuesAsText(), "72;105;0;0");
}

}  // namespace
}  // namespace surpio::runtime
