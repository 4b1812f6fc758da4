// The data item list exports: items made in a list and found by index and
// handle, the list's received state and read mode, and the life of item
// handles with their list.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/api/qv_data_item.h"
#include "runtime/api/qv_data_item_list.h"
#include "shared/qv_api/qv_exports.h"

namespace surpio::runtime::test {
namespace {

class List : public ::testing::Test {
 protected:
  List() { EXPECT_TRUE(QVDataItemListCreate(&H)); }
  // The caller owns the item handles it got, also after their list.
  ~List() override {
    if (H != nullptr) {
      EXPECT_TRUE(QVDataItemListDestroy(H));
    }
    for (void* item : Items) EXPECT_TRUE(QVDataItemDestroy(item));
  }

  void* Add() {
    void* item = nullptr;
    EXPECT_TRUE(QVDataItemListIQVDataItemListAddItem(H, &item));
    Items.push_back(item);
    return item;
  }
  bool Destroy(void* item) {
    std::erase(Items, item);
    return QVDataItemDestroy(item);
  }
  [[nodiscard]] std::int32_t Count() const {
    std::int32_t count = -1;
    EXPECT_TRUE(QVDataItemListGetIQVDataItemListCount(H, &count));
    return count;
  }
  [[nodiscard]] std::int32_t IndexOf(void* item) const {
    std::int32_t index = -2;
    EXPECT_TRUE(QVDataItemListIQVDataItemListIndexOf(H, item, &index));
    return index;
  }

  void* H = nullptr;
  std::vector<void*> Items;
};

TEST_F(List, ItemsAreFoundByIndexAndByHandle) {
  void* first = Add();
  void* second = Add();
  EXPECT_EQ(Count(), 2);
  void* found = nullptr;
  EXPECT_TRUE(QVDataItemListGetIQVDataItemListItem(H, 1, &found));
  EXPECT_EQ(found, second);  // the item's own handle, not a new one
  EXPECT_EQ(IndexOf(first), 0);
  EXPECT_EQ(IndexOf(second), 1);
  for (const std::int32_t outside : {-1, 2}) {
    found = first;
    EXPECT_TRUE(QVDataItemListGetIQVDataItemListItem(H, outside, &found));
    EXPECT_EQ(found, nullptr);
  }

  void* loose = nullptr;
  ASSERT_TRUE(QVDataItemCreate(&loose));
  EXPECT_EQ(IndexOf(loose), -1);  // an item of no list
  std::int32_t index = 5;
  EXPECT_FALSE(QVDataItemListIQVDataItemListIndexOf(H, H, &index));  // a list is no item
  EXPECT_EQ(index, 5);
  EXPECT_TRUE(QVDataItemDestroy(loose));

  EXPECT_TRUE(Destroy(first));  // removed from the list and freed
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(IndexOf(second), 0);
}

TEST_F(List, ItemHandlesOutliveTheirListAsEmptyHandles) {
  void* item = Add();
  ASSERT_TRUE(QVDataItemSetIQVDataItemTitle(item, "Power"));
  ASSERT_TRUE(QVDataItemListDestroy(H));
  H = nullptr;
  std::int32_t count = -1;
  EXPECT_FALSE(QVDataItemGetIQVDataItemCount(item, &count));
  EXPECT_EQ(count, -1);
  EXPECT_TRUE(Destroy(item));
}

TEST_F(List, ReceivedStateNeedsAnItemWithAUsableSymbol) {
  std::int32_t received = -1;
  EXPECT_TRUE(QVDataItemListGetIQVDataItemListDataReceived(H, &received));
  EXPECT_EQ(received, 0);  // no item
  void* item = Add();
  ASSERT_TRUE(QVDataItemSetIQVDataItemSymbol(item, "lPower"));  // no debug information
  EXPECT_TRUE(QVDataItemListGetIQVDataItemListDataReceived(H, &received));
  EXPECT_EQ(received, 0);
  EXPECT_TRUE(QVDataItemListIQVDataItemListResetDataReceived(H));
  EXPECT_TRUE(QVDataItemListIQVDataItemListForceUpdate(H));
}

TEST_F(List, ReadModeCodes) {
  std::int32_t mode = -1;
  EXPECT_TRUE(QVDataItemListGetIQVDataItemListReadMode(H, &mode));
  EXPECT_EQ(mode, 0);
  EXPECT_TRUE(QVDataItemListSetIQVDataItemListReadMode(H, 1));
  EXPECT_TRUE(QVDataItemListGetIQVDataItemListReadMode(H, &mode));
  EXPECT_EQ(mode, 1);
  EXPECT_TRUE(QVDataItemListSetIQVDataItemListReadMode(H, 2));  // any other code: periodic
  EXPECT_TRUE(QVDataItemListGetIQVDataItemListReadMode(H, &mode));
  EXPECT_EQ(mode, 0);
}

TEST_F(List, TriggersOfAListOfNoProjectOnlyMarkTheItems) {
  void* parameter = Add();
  ASSERT_TRUE(QVDataItemSetIQVDataItemUsage(parameter, 1));
  void* value = Add();
  EXPECT_TRUE(QVDataItemListIQVDataItemListTriggerRead(H, 1));
  EXPECT_TRUE(DataItemOf(parameter).GetReadRequested());
  EXPECT_FALSE(DataItemOf(value).GetReadRequested());
  EXPECT_TRUE(QVDataItemListIQVDataItemListTriggerWrite(H));
  EXPECT_EQ(Count(), 2);
}

}  // namespace
}  // namespace surpio::runtime::test
