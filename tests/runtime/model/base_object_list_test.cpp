/*
 * Tests TBaseObjectList through TTestList, a derived list whose Notify logs each notification,
 * sets the item's Owner and calls Changed. The log records the item value, the action, the list
 * count and whether the item was still in the list. Census counts live TTestItem objects, so the
 * tests can see which items the list freed. ListOps runs each operation on the three-item list
 * from ListFixture and compares the log, the remaining values, the live count and the number of
 * delivered changes. Other tests cover rejected arguments, sorting, destruction and Assign.
 */
#include "runtime/model/base_object_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shared/base/error.h"

namespace surpio::runtime {
namespace {

// Declared ahead because TTestItem::Owner points at the list type.
class TTestList;

// Counts live items so tests see what the list freed.
struct Census {
  int Live = 0;
};

// A default-constructed item has no census, so it is not counted until Assign gives it one.
class TTestItem : public TBaseObject {
 public:
  TTestItem() = default;
  TTestItem(Census* census, int value) : FCensus(census), FValue(value) { ++FCensus->Live; }
  ~TTestItem() override {
    // Only items built with a census decremented it, so only those may give the count back.
    if (FCensus != nullptr) --FCensus->Live;
  }

  // Copies from another TTestItem; a negative value stands for a faulty source.
  void Assign(const TBaseObject& source) override {
    // A source of another class is ignored and leaves the value unchanged.
    const auto* item = dynamic_cast<const TTestItem*>(&source);
    if (item == nullptr) return;
    // Throws before anything changes, so a failed copy never joins the census.
    if (item->FValue < 0) throw std::runtime_error("bad source");
    FValue = item->FValue;
    // A copy that started without a census takes the source's, so copies count as live items like
    // the originals.
    if (FCensus == nullptr && item->FCensus != nullptr) {
      FCensus = item->FCensus;
      ++FCensus->Live;
    }
  }

  [[nodiscard]] int Value() const { return FValue; }
  // Set by TTestList::Notify, so tests can check which list holds the item.
  TTestList* Owner = nullptr;

 protected:
  void DoChanged() override {}

 private:
  Census* FCensus = nullptr;
  int FValue = 0;
};

class TDerivedItem : public TTestItem {};

// One logged notification; operator== and PrintTo let gtest compare whole logs and print them on
// failure.
struct Event {
  int Value;
  TListAction Action;
  int CountSeen;   // list count when the notification ran
  bool InListSeen;  // whether the item was in the list then
  bool operator==(const Event&) const = default;
};

void PrintTo(const Event& e, std::ostream* os) {
  *os << "{" << e.Value << "," << static_cast<int>(e.Action) << "," << e.CountSeen << ","
      << e.InListSeen << "}";
}

// A derived list as the model's lists are built: adopts items on add, lets
// them go on remove and extract, marks itself changed, and frees its items
// with notifications when destroyed.
class TTestList : public TBaseObjectList<TTestItem> {
 public:
  explicit TTestList(std::vector<Event>* log) : FLog(log) {}
  // Frees the items here, while the derived Notify and DoChanged still exist, so removals are
  // still logged.
  ~TTestList() override { DestroyItems(); }

  // Counts delivered DoChanged calls. An open update bracket holds them back, so three removals in
  // one Clear count as 1.
  int ListChanges = 0;
  int* ExternalChanges = nullptr;  // counts also after the list is gone

 protected:
  void Notify(TTestItem& item, TListAction action) override {
    // Count and membership are read before the base Notify runs. The expected events show each
    // notification comes after the change: an added item is already in the list, a removed one is
    // already gone.
    FLog->push_back({item.Value(), action, Count(), IndexOf(&item) >= 0});
    // Removal and extraction both clear Owner, so an extracted item that moves to another list
    // gets only the new owner.
    item.Owner = action == TListAction::kAdded ? this : nullptr;
    Changed();
    TBaseObjectList::Notify(item, action);
  }
  void DoChanged() override {
    ++ListChanges;
    if (ExternalChanges != nullptr) ++*ExternalChanges;
  }

 private:
  std::vector<Event>* FLog;
};

// A list that leaves its items to the base destructor.
class TPlainList : public TBaseObjectList<TTestItem> {
 protected:
  void DoChanged() override {}
};

std::vector<int> Values(const TTestList& list) {
  std::vector<int> values;
  for (const TTestItem& item : list) values.push_back(item.Value());
  return values;
}

class ListFixture : public ::testing::Test {
 public:
  // Fills the list with 1, 2, 3, then resets the log and the change count so each test sees only
  // its own events.
  void SetUp() override {
    for (int v : {1, 2, 3}) List.Add(Make(v));
    Log.clear();
    List.ListChanges = 0;
  }
  // Each made item joins Items, so Items.Live counts every item still alive, inside a list or not.
  std::unique_ptr<TTestItem> Make(int value) { return std::make_unique<TTestItem>(&Items, value); }

  Census Items;
  std::vector<Event> Log;
  TTestList List{&Log};
};

constexpr auto kAdded = TListAction::kAdded;
constexpr auto kRemoved = TListAction::kRemoved;
constexpr auto kExtracted = TListAction::kExtracted;

// Events, Remaining, Live and ListChanges are checked after Run returns, when any local objects in
// the lambda are already destroyed.
struct OpCase {
  std::string_view Name;
  std::function<void(ListFixture&, TTestList&)> Run;
  std::vector<Event> Events;
  std::vector<int> Remaining;
  int Live;
  int ListChanges;
};

class ListOps : public ListFixture, public ::testing::WithParamInterface<OpCase> {};

TEST_P(ListOps, NotifiesAfterChangeAndFreesOnlyRemoved) {
  const auto& c = GetParam();
  c.Run(*this, List);
  EXPECT_EQ(Log, c.Events);
  EXPECT_EQ(Values(List), c.Remaining);
  EXPECT_EQ(Items.Live, c.Live);
  EXPECT_EQ(List.ListChanges, c.ListChanges);
  // Every item left in the list must still be owned by it, including after extractions and moves.
  for (const TTestItem& item : List) EXPECT_EQ(item.Owner, &List);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ListOps,
    ::testing::Values(
        OpCase{"Add", [](auto& f, auto& l) { EXPECT_EQ(l.Add(f.Make(4)), 3); },
               {{4, kAdded, 4, true}}, {1, 2, 3, 4}, 4, 1},
        OpCase{"InsertFront", [](auto& f, auto& l) { l.Insert(0, f.Make(9)); },
               {{9, kAdded, 4, true}}, {9, 1, 2, 3}, 4, 1},
        OpCase{"InsertAtEnd", [](auto& f, auto& l) { l.Insert(3, f.Make(9)); },
               {{9, kAdded, 4, true}}, {1, 2, 3, 9}, 4, 1},
        OpCase{"Delete", [](auto&, auto& l) { l.Delete(1); },
               {{2, kRemoved, 2, false}}, {1, 3}, 2, 1},
        OpCase{"Remove", [](auto&, auto& l) { EXPECT_EQ(l.Remove(&l[2]), 2); },
               {{3, kRemoved, 2, false}}, {1, 2}, 2, 1},
        OpCase{"RemoveAbsent",
               [](auto& f, auto& l) {
                 // The stranger is alive during the lambda, so Live is 4 here and drops to 3 once
                 // the lambda ends.
                 auto stranger = f.Make(7);
                 EXPECT_EQ(l.Remove(stranger.get()), -1);
                 // Neither call changes the list, so no event is logged and no change is
                 // delivered.
                 EXPECT_EQ(l.Remove(nullptr), -1);
               },
               {}, {1, 2, 3}, 3, 0},
        OpCase{"Extract",
               [](auto&, auto& l) {
                 TTestItem* second = &l[1];
                 auto taken = l.Extract(second);
                 ASSERT_EQ(taken.get(), second);
                 EXPECT_EQ(taken->Owner, nullptr);
                 // The item is no longer in the list, so a second extract finds nothing.
                 EXPECT_EQ(l.Extract(second), nullptr);
                 // Still alive here: the list did not free it.
                 EXPECT_EQ(taken->Value(), 2);
               },
               {{2, kExtracted, 2, false}}, {1, 3}, 2, 1},
        OpCase{"ExtractedItemMovesToAnotherList",
               [](auto& f, auto& l) {
                 std::vector<Event> otherLog;
                 TTestList other(&otherLog);
                 // Only the first list's log is checked. The other list logs to otherLog and frees
                 // item 1 when the lambda ends, which brings Live down to 2.
                 other.Add(l.Extract(&l[0]));
                 EXPECT_EQ(other[0].Owner, &other);
                 EXPECT_EQ(f.Items.Live, 3);
               },
               {{1, kExtracted, 2, false}}, {2, 3}, 2, 1},
        OpCase{"Clear", [](auto&, auto& l) { l.Clear(); },
               {{1, kRemoved, 0, false}, {2, kRemoved, 0, false}, {3, kRemoved, 0, false}},
               {}, 0, 1},
        OpCase{"BracketedEdits",
               [](auto& f, auto& l) {
                 // Two notifications run inside the bracket, and EndUpdate delivers them as one
                 // change.
                 l.BeginUpdate();
                 l.Add(f.Make(4));
                 l.Delete(0);
                 l.EndUpdate();
               },
               {{4, kAdded, 4, true}, {1, kRemoved, 3, false}}, {2, 3, 4}, 3, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ListFixture, ClearOfEmptyListReportsNothing) {
  List.Clear();
  List.ListChanges = 0;
  Log.clear();
  // Clearing an already empty list neither notifies nor marks the list changed.
  List.Clear();
  EXPECT_EQ(List.ListChanges, 0);
  EXPECT_TRUE(Log.empty());
}

TEST_F(ListFixture, RejectsBadIndexAndNullItems) {
  EXPECT_THROW((void)List[3], shared::InvalidArgument);
  EXPECT_THROW((void)List[-1], shared::InvalidArgument);
  EXPECT_THROW(List.Delete(3), shared::InvalidArgument);
  // Index 3 equals Count and is allowed (see InsertAtEnd); 4 is past it. The rejected item is
  // freed, so Live stays 3.
  EXPECT_THROW(List.Insert(4, Make(8)), shared::InvalidArgument);
  EXPECT_THROW(List.Insert(-1, Make(8)), shared::InvalidArgument);
  EXPECT_THROW(List.Add(nullptr), shared::InvalidArgument);
  EXPECT_THROW(List.SetItemClass(nullptr), shared::InvalidArgument);
  // After every rejected call the list, the census and the log are unchanged.
  EXPECT_EQ(Values(List), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Items.Live, 3);
  EXPECT_TRUE(Log.empty());
}

TEST_F(ListFixture, SortOrdersWithoutNotifications) {
  List.Add(Make(2));
  List.Add(Make(0));
  Log.clear();
  List.ListChanges = 0;
  TTestItem* firstTwo = &List[1];
  // Sorts in descending order. Of the two items with value 2, the one that was already in the list
  // must stay first.
  List.Sort([](const TTestItem& a, const TTestItem& b) { return a.Value() > b.Value(); });
  EXPECT_EQ(Values(List), (std::vector<int>{3, 2, 2, 1, 0}));
  EXPECT_EQ(&List[1], firstTwo);  // stable
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(List.ListChanges, 0);
}

TEST(ListDestruction, DerivedListFreesWithNotificationsButReportsNoChange) {
  Census items;
  std::vector<Event> log;
  int changes = 0;
  {
    TTestList list(&log);
    for (int v : {1, 2}) list.Add(std::make_unique<TTestItem>(&items, v));
    log.clear();
    list.ExternalChanges = &changes;
    // The bracket is left open on purpose: destroying the list must deliver no change, whether a
    // bracket is open or not.
    list.BeginUpdate();  // an open bracket stays quiet as well
    list.Add(std::make_unique<TTestItem>(&items, 3));
  }
  EXPECT_EQ(changes, 0);
  // Each removal is logged with count 0, so the list is empty before any of these notifications
  // run.
  EXPECT_EQ(items.Live, 0);
  EXPECT_EQ(log, (std::vector<Event>{
                     {3, kAdded, 3, true}, {1, kRemoved, 0, false},
                     {2, kRemoved, 0, false}, {3, kRemoved, 0, false}}));
}

TEST(ListDestruction, BaseDestructorFreesRemainingItems) {
  Census items;
  {
    TPlainList list;
    for (int v : {1, 2, 3}) list.Add(std::make_unique<TTestItem>(&items, v));
    EXPECT_EQ(items.Live, 3);
  }
  EXPECT_EQ(items.Live, 0);
}

class AssignFixture : public ListFixture {
 protected:
  // The source list has its own log, so the test can check that Assign only reads it.
  std::vector<Event> SourceLog;
  TTestList Source{&SourceLog};
};

TEST_F(AssignFixture, ReplacesContentsByCopies) {
  for (int v : {7, 8}) Source.Add(Make(v));
  SourceLog.clear();
  List.Assign(Source);
  EXPECT_EQ(Values(List), (std::vector<int>{7, 8}));
  // The three originals go (3 to 0); then 7 and 8 in Source and their two copies in List make 4.
  EXPECT_EQ(Items.Live, 4);  // three originals freed, two copies beside two sources
  EXPECT_NE(&List[0], &Source[0]);
  EXPECT_EQ(List[0].Owner, &List);
  EXPECT_EQ(Source[0].Owner, &Source);
  EXPECT_EQ(List.ListChanges, 1);
  EXPECT_TRUE(List.NotUpdating());
  EXPECT_TRUE(SourceLog.empty());
  // The removals run first with count 0, then the copies are added one by one with counts 1 and 2,
  // and one change is delivered.
  EXPECT_EQ(Log, (std::vector<Event>{{1, kRemoved, 0, false},
                                     {2, kRemoved, 0, false},
                                     {3, kRemoved, 0, false},
                                     {7, kAdded, 1, true},
                                     {8, kAdded, 2, true}}));
}

// The item class is taken over even when the source has no items to copy.
TEST_F(AssignFixture, EmptySourceTakesItsItemClass) {
  Source.SetItemClass(&TTestList::CreateAs<TDerivedItem>);
  List.Assign(Source);
  EXPECT_EQ(List.Count(), 0);
  EXPECT_EQ(Items.Live, 0);
  EXPECT_EQ(List.ItemClass(), Source.ItemClass());
}

TEST_F(AssignFixture, CopiesTakeTheSourceItemClass) {
  Source.Add(Make(5));  // a plain item in a list that declares derived items
  Source.SetItemClass(&TTestList::CreateAs<TDerivedItem>);
  List.Assign(Source);
  ASSERT_EQ(List.Count(), 1);
  // The copy is a TDerivedItem although its source item was a plain TTestItem.
  EXPECT_NE(dynamic_cast<TDerivedItem*>(&List[0]), nullptr);
  EXPECT_EQ(List[0].Value(), 5);

  // And back: a list of derived copies assigned from a default list.
  std::vector<Event> log;
  TTestList plain(&log);
  plain.Add(Make(6));
  List.Assign(plain);
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(dynamic_cast<TDerivedItem*>(&List[0]), nullptr);
}

TEST_F(AssignFixture, SelfAssignKeepsItems) {
  // Assigning a list to itself leaves the items, the census and the log as they were.
  List.Assign(List);
  EXPECT_EQ(Values(List), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Items.Live, 3);
  EXPECT_TRUE(Log.empty());
}

TEST_F(AssignFixture, FailingCopyClosesTheBracket) {
  for (int v : {4, -1, 6}) Source.Add(Make(v));
  EXPECT_THROW(List.Assign(Source), std::runtime_error);
  EXPECT_TRUE(List.NotUpdating());
  EXPECT_EQ(List.ListChanges, 1);
  // The copy of 4 was added before the copy of -1 threw, so it stays. The bracket still closed and
  // delivered one change.
  EXPECT_EQ(Values(List), (std::vector<int>{4}));
  // The three counted items are the sources 4, -1 and 6, plus the copy of 4. The originals 1, 2, 3
  // were freed.
  EXPECT_EQ(Items.Live, 4);  // three sources, one copy; the failed copy was freed
}

}  // namespace
}  // namespace surpio::runtime
