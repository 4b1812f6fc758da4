/*
 * Checks how TDataItemList builds items through a recording stub runtime. AddDataItem creates an
 * item in the runtime list and sets it up with a fixed sequence of setter calls. A refused setter
 * rolls the new item back. Items can be found by handle and removed, and destroying the list gives
 * every handle back. The stub log numbers handles h1, h2, ... in creation order, so the fixture's
 * list is h1.
 */
#include "desktop/binding/data_item_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/base/error.h"
#include "shared/qv_api/qv_codes.h"
#include "tests/desktop/binding/stub_library.h"

namespace surpio::desk {
namespace {

using ::testing::ElementsAre;
using namespace shared::qv;

class DataItemList : public ::testing::Test {
 protected:
  // Declared before FList, so the stub is bound before the list is created and unloaded only after
  // the list is destroyed.
  test::TBoundStub FBound;
  std::unique_ptr<TDataItemList> FList =
      std::make_unique<TDataItemList>(std::make_unique<TQVDataItemList>(kNewRuntimeObject));

  const test::TStubControl& Stub() const { return FBound.Stub(); }
  // Adds an item with fixed settings and only the title varying, so tests can tell the items apart
  // in the log.
  TQVDataItem& Add(const std::string& title) {
    return FList->AddDataItem(title, "../src/main.c@power", kUsageValue, 2, kFormatDec, 1.0, 1,
                              kDataTypeI32);
  }
};

TEST_F(DataItemList, FactorySetsTypeAndCountBeforeTheSymbolAndFormatAfter) {
  Stub().Reset();
  FList->AddDataItem("PowerL1", "../src/main.c@values[0].power", kUsageParam, 2, kFormatHex, 0.1, 3,
                     kDataTypeU16);
  // The list (h1) yields the item h2 through AddItem. Data type and count are set before the full
  // symbol and the other properties after it. The min/max check is switched off although no
  // argument asks for it.
  EXPECT_THAT(
      Stub().Calls(),
      ElementsAre(
          "QVDataItemListIQVDataItemListAddItem(h1, &)", "QVDataItemSetIQVDataItemDataType(h2, 3)",
          "QVDataItemSetIQVDataItemCount(h2, 3)", "QVDataItemSetIQVDataItemDigits(h2, 2)",
          "QVDataItemSetIQVDataItemFullSymbol(h2, \"../src/main.c@values[0].power\")",
          "QVDataItemSetIQVDataItemFormat(h2, 1)", "QVDataItemSetIQVDataItemMinMaxCheck(h2, 0)",
          "QVDataItemSetIQVDataItemMultiplier(h2, 0.1)",
          "QVDataItemSetIQVDataItemTitle(h2, \"PowerL1\")",
          "QVDataItemSetIQVDataItemUsage(h2, 1)"));
  EXPECT_EQ(FList->Count(), 1);
}

TEST_F(DataItemList, TextItemsAreSignedBytesWhateverTypeIsGiven) {
  Stub().Reset();
  FList->AddDataItem("Name", "../src/main.c@name", kUsageParam, 0, kFormatAscii, 1.0, 16,
                     kDataTypeU16);
  // Entry 0 is AddItem. Entry 1 shows that an ASCII-format item gets data type 0, although
  // kDataTypeU16 was passed.
  EXPECT_EQ(Stub().Calls().at(1), "QVDataItemSetIQVDataItemDataType(h2, 0)");
}

TEST_F(DataItemList, RefusedSetterLeavesNothingHalfMade) {
  Add("First");
  Stub().Reset();
  // Handles so far are h1 for the list and h2 for First. The second item will be h3, and its
  // format setter now reports failure.
  Stub().SetResult("QVDataItemSetIQVDataItemFormat", false);
  EXPECT_THROW(Add("Second"), shared::Error);
  EXPECT_EQ(FList->Count(), 1);
  // The fresh item went back to the runtime before the error left.
  EXPECT_EQ(Stub().Calls().back(), "QVDataItemDestroy(h3)");
}

TEST_F(DataItemList, IndexOfHandleAndRemoveItem) {
  EXPECT_EQ(FList->IndexOfHandle(nullptr), -1);
  std::vector<TQVDataItem*> items;
  // The items get h2 to h6, so the one removed below, items[3], is h5.
  for (int i = 0; i < 5; ++i) items.push_back(&Add("Item" + std::to_string(i)));
  // A handle the runtime made but the list does not hold.
  TQVDataItem other(kNewRuntimeObject);
  EXPECT_EQ(FList->IndexOfHandle(other.Handle()), -1);
  EXPECT_EQ(FList->IndexOfHandle(items[4]->Handle()), 4);
  void* const removedHandle = items[3]->Handle();
  Stub().Reset();
  FList->RemoveItem(items[3]);
  EXPECT_THAT(Stub().Calls(), ElementsAre("QVDataItemDestroy(h5)"));
  // Removal shifts every later item down by one index.
  EXPECT_EQ(FList->IndexOfHandle(items[4]->Handle()), 3);
  EXPECT_EQ(FList->IndexOfHandle(removedHandle), -1);
  FList->RemoveItem(&other);  // not in the list: nothing happens
  EXPECT_EQ(FList->Count(), 4);
}

TEST_F(DataItemList, DestructionFreesTheRuntimeListFirst) {
  Add("A");
  Add("B");
  Stub().Reset();
  FList.reset();
  // The runtime list is destroyed first, then each item in the order it was added.
  EXPECT_THAT(Stub().Calls(), ElementsAre("QVDataItemListDestroy(h1)", "QVDataItemDestroy(h2)",
                                          "QVDataItemDestroy(h3)"));
}

}  // namespace
}  // namespace surpio::desk
