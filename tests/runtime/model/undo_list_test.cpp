/*
 * Tests TUndoList as a stack of TUndoItem records. Push takes each record's group from a counter
 * that it advances, while PushCopy keeps the source record's fields and leaves the counter alone.
 * Push, Pop, Extract and Clear each report every record that enters or leaves to the handler set
 * by SetOnNotify. The fixture logs each report along with the stack count seen at that moment,
 * which shows that a record has already left the list when the handler runs yet is still readable.
 * One test pairs two stacks the way undo and redo are paired.
 */
#include "runtime/model/undo_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace surpio::runtime {
namespace {

struct Event {
  std::int32_t Group;
  TListAction Action;
  std::string Text1;  // read inside the handler: the record must still be alive
  // Stack.Count() as the handler saw it, showing whether the record was already off the list.
  int CountSeen;
  bool operator==(const Event&) const = default;
};

// gtest finds this PrintTo by argument lookup and uses it to print Event values when a comparison
// fails.
void PrintTo(const Event& e, std::ostream* os) {
  *os << "{" << e.Group << "," << static_cast<int>(e.Action) << "," << e.Text1 << ","
      << e.CountSeen << "}";
}

class UndoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every Push also reports, which is why PushThree clears the log afterward.
    Stack.SetOnNotify([this](const TUndoItem& item, TListAction action) {
      Log.push_back({item.Group(), action, item.Text1(), Stack.Count()});
    });
  }
  void PushThree() {
    // Texts t0, t1, t2 let the log tell the records apart.
    for (int i = 0; i < 3; ++i) Stack.Push(1, i, -1, "t" + std::to_string(i), "old");
    Log.clear();
  }

  TUndoList Stack;
  std::vector<Event> Log;
};

TEST_F(UndoFixture, PushNumbersRecordsAndPushCopyKeepsTheCounter) {
  // The first argument becomes Kind and the group comes from the counter: three pushes get groups
  // 0, 1 and 2 and leave GroupCounter at 3.
  Stack.Push(1, 10, -1, "a1", "a2");
  Stack.Push(3, 11, 5, "b1", "b2");
  Stack.Push(3, 12, -1, "c1", "");
  ASSERT_NE(Stack.Peek(), nullptr);
  EXPECT_EQ(Stack.Peek()->Group(), 2);
  EXPECT_EQ(Stack.GroupCounter(), 3);

  // The record is copied into a local before PushCopy so that the source does not depend on the
  // stack's storage.
  const TUndoItem last = *Stack.Peek();
  Stack.PushCopy(&last);
  EXPECT_EQ(Stack.Count(), 4);
  // PushCopy keeps group 2 from the source and does not advance the counter.
  EXPECT_EQ(Stack.GroupCounter(), 3);
  const TUndoItem* copy = Stack.Peek();
  EXPECT_NE(copy, nullptr);
  EXPECT_EQ(copy->Group(), 2);
  EXPECT_EQ(copy->Kind(), 3);
  EXPECT_EQ(copy->Index(), 12);
  EXPECT_EQ(copy->Count(), -1);
  EXPECT_EQ(copy->Text1(), "c1");
  EXPECT_EQ(copy->Text2(), "");

  ASSERT_TRUE(Stack.Pop());
  ASSERT_TRUE(Stack.Pop());
  const TUndoItem* second = Stack.Peek();
  EXPECT_EQ(second->Group(), 1);
  EXPECT_EQ(second->Kind(), 3);
  EXPECT_EQ(second->Index(), 11);
  EXPECT_EQ(second->Count(), 5);
  EXPECT_EQ(second->Text1(), "b1");
  EXPECT_EQ(second->Text2(), "b2");
  // Four pushes and two pops, each reported once.
  EXPECT_EQ(Log.size(), 6u);
}

TEST_F(UndoFixture, PushCopyOfNothingPushesDefaults) {
  // With no source, the record gets group, index and count of -1, empty texts and kind 3, and the
  // counter stays at 0.
  Stack.PushCopy(nullptr);
  const TUndoItem* record = Stack.Peek();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Group(), -1);
  EXPECT_EQ(record->Kind(), 3);
  EXPECT_EQ(record->Index(), -1);
  EXPECT_EQ(record->Count(), -1);
  EXPECT_TRUE(record->Text1().empty());
  EXPECT_TRUE(record->Text2().empty());
  EXPECT_EQ(Stack.GroupCounter(), 0);
}

TEST_F(UndoFixture, NotifiesEveryRecordThatEntersOrLeaves) {
  Stack.Push(1, 0, -1, "t0", "");
  // The stack now holds groups 0 to 3, with texts t0, t0, t1 and t2 from bottom to top.
  PushThree();  // groups 1..3 after the first record's 0
  ASSERT_TRUE(Stack.Pop());
  auto taken = Stack.Extract();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->Group(), 2);
  Stack.Clear();
  EXPECT_EQ(Stack.Count(), 0);
  // Pop sees count 3 and Extract sees 2, so each record is off the list before its report; Clear
  // reports top first, with the count already 0.
  EXPECT_EQ(Log, (std::vector<Event>{{3, TListAction::kRemoved, "t2", 3},
                                     {2, TListAction::kExtracted, "t1", 2},
                                     {1, TListAction::kRemoved, "t0", 0},
                                     {0, TListAction::kRemoved, "t0", 0}}));
}

TEST_F(UndoFixture, EmptyStackHasNothingToTake) {
  EXPECT_EQ(Stack.Peek(), nullptr);
  // On an empty stack, Pop returns false, Extract returns nullptr and Clear reports nothing.
  EXPECT_FALSE(Stack.Pop());
  EXPECT_EQ(Stack.Extract(), nullptr);
  Stack.Clear();
  EXPECT_TRUE(Log.empty());
}

TEST(UndoList, HandlerCanMoveLeavingRecordsToAnotherStack) {
  // The way a data item list pairs its undo and redo stacks.
  TUndoList undo;
  TUndoList redo;
  undo.SetOnNotify([&](const TUndoItem& item, TListAction action) {
    // Reports other than kAdded copy the leaving record onto redo; additions to undo are not
    // mirrored.
    if (action != TListAction::kAdded) redo.PushCopy(&item);
  });
  for (int i = 0; i < 3; ++i) undo.Push(3, i, -1, "new" + std::to_string(i), "old");
  ASSERT_TRUE(undo.Pop());
  ASSERT_EQ(redo.Count(), 1);
  // The popped top record, group 2 with text new2, is now on redo.
  EXPECT_EQ(redo.Peek()->Group(), 2);
  EXPECT_EQ(redo.Peek()->Text1(), "new2");

  undo.Clear();
  ASSERT_EQ(redo.Count(), 3);
  // Clear hands over group 1 and then group 0 on top of the group 2 already there; redo's counter
  // stays 0 because PushCopy never advances it.
  EXPECT_EQ(redo.Peek()->Group(), 0);  // cleared top first
  EXPECT_EQ(redo.GroupCounter(), 0);
}

TEST(UndoList, DestructionFreesWithoutNotifying) {
  bool called = false;
  {
    TUndoList stack;
    stack.Push(1, 0, -1, "x", "y");
    // The handler is set after the push, so only the destructor could call it, and the destructor
    // does not.
    stack.SetOnNotify([&](const TUndoItem&, TListAction) { called = true; });
  }
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace surpio::runtime
