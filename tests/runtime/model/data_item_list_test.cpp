// Data item lists bound to a project on a communication thread that does not
// run: received state, read modes and their collections, triggered reads and
// writes, undo and redo, items entering and leaving.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "project_fakes.h"
#include "runtime/model/data_item_list.h"
#include "tests/runtime/kernel/debug_info_harness.h"

namespace surpio::runtime {
namespace {

using namespace shared;

class ListTest : public ::testing::Test {
 protected:
  ListTest() {
    // EXPECT_TRUE rather than ASSERT_TRUE, so a failed load is reported but the test body still
    // runs, with every symbol then unresolved.
    EXPECT_TRUE(Rig.Project->DebugInfo().LoadFromBytes(test::MeterBlob()));
  }

  // symbol empty: placed by address.
  TDataItem& Add(TDataItemList& list, const std::string& fullSymbol, TItemUsage usage = iuValue,
                 std::uint32_t address = 0x400) {
    // The item joins the list before its usage, address or symbol is set, so those settings are
    // applied while it already has an owning list and, for a list bound to the project, a project
    // to resolve against.
    auto item = std::make_unique<TDataItem>();
    // The reference is taken before the move empties the unique_ptr; it stays valid because the
    // list now owns the same object.
    TDataItem& added = *item;
    list.AddItem(std::move(item));
    added.SetUsage(usage);
    // An empty symbol places the item by address, 0x400 unless the caller gives another.
    if (fullSymbol.empty()) {
      added.SetAddressValue(address);
    } else {
      added.SetFullSymbol(fullSymbol);
    }
    return added;
  }

  [[nodiscard]] std::uint8_t ModeOf(const std::string& readId) {
    // A read collection is looked up by id for its thread index, then by index for its mode.
    return Rig.Thread->GetReadCollectionMode(Rig.Thread->IndexOfReadCollection(readId));
  }

  // Holds the project, its communication thread and the group that receives messages and queued
  // commands.
  test::TProjectRig Rig;
};

constexpr const char* kEnergy = "../src/meter.c@lEnergyTotal";
constexpr const char* kPower = "../src/meter.c@sPhase[1].lPower";
// A symbol absent from the meter debug info, so items using it never resolve.
constexpr const char* kMissing = "../src/meter.c@nothing";

struct ReceivedCase {
  const char* Name;
  std::vector<std::string> Symbols;
  // Whether a sample is fed into the list's read collection before the periodic run.
  bool Feed;
  bool Expected;
};

class ListReceived : public ListTest, public ::testing::WithParamInterface<ReceivedCase> {};

// One resolved item with data is enough. ResolvedAndUnresolved is true, while AllUnresolved stays
// false even with data fed, and a by-address item counts like a resolved one.
TEST_P(ListReceived, CountsOnlyItemsWithValidSymbols) {
  const auto& c = GetParam();
  TDataItemList& list = Rig.AddList();
  for (const std::string& symbol : c.Symbols) Add(list, symbol);
  // Collections are built before feeding so the list's read collection exists on the thread to
  // receive the sample.
  Rig.Project->BuildCollections();
  if (c.Feed) test::Feed(*Rig.Thread, list.GetReadCollectionId(), 1);
  // The periodic run hands the fed data to the items, which is what sets the list's received
  // state.
  Rig.Project->RunPeriodic();
  EXPECT_EQ(list.GetDataReceived(), c.Expected);
  list.ResetDataReceived();
  EXPECT_FALSE(list.GetDataReceived());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListReceived,
    ::testing::Values(ReceivedCase{"Empty", {}, true, false},
                      ReceivedCase{"AllUnresolved", {kMissing, kMissing}, true, false},
                      ReceivedCase{"ResolvedAndUnresolved", {kEnergy, kMissing}, true, true},
                      ReceivedCase{"ResolvedWithoutData", {kEnergy, kPower}, false, false},
                      ReceivedCase{"ResolvedWithData", {kEnergy, kPower}, true, true},
                      ReceivedCase{"ByAddressWithoutData", {""}, false, false},
                      ReceivedCase{"ByAddressWithData", {""}, true, true}),
    [](const auto& info) { return std::string(info.param.Name); });

struct ModeCase {
  const char* Name;
  bool BindFirst;
  std::vector<std::uint8_t> Modes;
  // Periodic lists share the project's collections and add none. An on-demand list adds one read
  // and one write collection of its own, making 5 and 2.
  int ReadCollections;  // on the thread, the project's four included
  int WriteCollections;
  bool SharesProjectCollections;
  std::uint8_t CollectionMode;  // of the list's read collection
};

class ListReadMode : public ListTest, public ::testing::WithParamInterface<ModeCase> {};

// BindFirst decides whether the modes are set before or after the list joins the project. Both
// orders end in the same counts, so a mode set while unbound takes effect on binding.
TEST_P(ListReadMode, OwnCollectionsFollowTheMode) {
  const auto& c = GetParam();
  std::unique_ptr<TDataItemList> made = std::make_unique<TDataItemList>();
  TDataItemList* list = made.get();
  if (c.BindFirst) Rig.Project->AddDataItems(std::move(made));
  for (const std::uint8_t mode : c.Modes) list->SetReadMode(mode);
  if (!c.BindFirst) Rig.Project->AddDataItems(std::move(made));

  EXPECT_EQ(test::CollectionCounts(*Rig.Thread),
            std::make_pair(c.ReadCollections, c.WriteCollections));
  EXPECT_EQ(list->GetReadCollectionId() == Rig.Project->ReadCollectionId(),
            c.SharesProjectCollections);
  EXPECT_EQ(list->GetWriteCollectionId() == Rig.Project->WriteCollectionId(),
            c.SharesProjectCollections);
  // Whatever the mode, both ids name collections that exist on the thread.
  EXPECT_GE(Rig.Thread->IndexOfReadCollection(list->GetReadCollectionId()), 0);
  EXPECT_GE(Rig.Thread->IndexOfWriteCollection(list->GetWriteCollectionId()), 0);
  EXPECT_EQ(ModeOf(list->GetReadCollectionId()), c.CollectionMode);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListReadMode,
    ::testing::Values(ModeCase{"Periodic", true, {0}, 4, 1, true, 0},
                      ModeCase{"OnDemand", true, {1}, 5, 2, false, 1},
                      ModeCase{"OnDemandTwice", true, {1, 1}, 5, 2, false, 1},
                      ModeCase{"BackToPeriodic", true, {1, 0}, 4, 1, true, 0},
                      ModeCase{"AnyOtherModeIsPeriodic", true, {1, 2}, 4, 1, true, 0},
                      ModeCase{"OnDemandBeforeBinding", false, {1}, 5, 2, false, 1},
                      ModeCase{"OnDemandAndBackBeforeBinding", false, {1, 0}, 4, 1, true, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Two true-flag triggers still leave one queued read of the list's own collection. The true flag
// marks the parameter but not the value item.
TEST_F(ListTest, AnOnDemandListQueuesOneReadOfItsCollection) {
  TDataItemList& list = Rig.AddList();
  TDataItem& value = Add(list, kEnergy);
  TDataItem& param = Add(list, kPower, iuParam);
  list.SetReadMode(kReadModeOnDemand);
  // The queue is cleared so only commands from the triggers below are counted.
  Rig.Thread->ClearQueue();

  list.TriggerRead(true);
  list.TriggerRead(true);
  EXPECT_FALSE(value.GetReadRequested());
  EXPECT_TRUE(param.GetReadRequested());
  const TTextParams expected(0, list.GetReadCollectionId());
  EXPECT_TRUE(Rig.Thread->IsCommandQueued(TComCommandCode::ccReadCollection, &expected));
  EXPECT_EQ(test::QueueLength(*Rig.Thread, Rig.Group), 1);
}

// A periodic list only marks its items for reading and sends no command. An on-demand list queues
// nothing when the read right is missing, so the thread stays idle.
TEST_F(ListTest, APeriodicListOrAMissingRightQueuesNothing) {
  TDataItemList& periodic = Rig.AddList();
  TDataItem& value = Add(periodic, kEnergy);
  TDataItemList& onDemand = Rig.AddList();
  onDemand.SetReadMode(kReadModeOnDemand);
  Rig.Thread->ClearQueue();

  periodic.TriggerRead(false);
  EXPECT_TRUE(value.GetReadRequested());
  // Logs in with every privilege except reading data items.
  test::LogIn(*Rig.Project, ~PrivilegeBit(upCommReadDataItems));
  onDemand.TriggerRead(false);
  EXPECT_FALSE(Rig.Thread->IsBusy());
}

// Only the resolved parameter enters the write collection. The value and caption items are
// skipped, and the unresolved parameter is reported to the group at level 1 with its symbol and
// title.
TEST_F(ListTest, TriggerWriteFillsTheWriteCollectionFromParametersOnly) {
  TDataItemList& list = Rig.AddList();
  TDataItem& energy = Add(list, kEnergy, iuParam);
  // The maximum is raised first because a parameter's value is clamped into its bounds.
  energy.SetMaximumAsInt(0x7FFFFFFF);
  energy.SetValueAsInt(0x01020304);
  Add(list, kPower, iuValue);
  Add(list, kMissing, iuParam).SetTitle("Lost");
  Add(list, "", iuCaption);
  const int index = Rig.Thread->IndexOfWriteCollection(list.GetWriteCollectionId());

  // Reads the addresses and pending state through the thread's write collection accessor.
  const auto written = [&] {
    return Rig.Thread->WithWriteCollections([&](TComCollections& c) {
      const TComCollection& collection = *c.At(index);
      std::vector<std::uint32_t> addresses;
      for (int k = 0; k < collection.Count(); ++k) addresses.push_back(collection.Item(k).Address());
      return std::make_pair(addresses, collection.Pending());
    });
  };
  list.TriggerWrite(false);
  const auto [addresses, pending] = written();
  EXPECT_EQ(addresses, std::vector<std::uint32_t>{energy.GetAddressValue()});
  // A false flag fills the collection without marking it pending. The true flag below marks it.
  EXPECT_FALSE(pending);
  ASSERT_EQ(Rig.Group.Messages.size(), 1u);
  EXPECT_EQ(Rig.Group.Messages[0],
            std::make_pair(std::uint8_t{1},
                           std::string("Can't write the value of data item \"") + kMissing +
                               " (Lost)\" to target system because either assigned debug symbol "
                               "is invalid or debug info is not loaded!"));
  Rig.Thread->WithWriteCollections([&](TComCollections& c) {
    // The four bytes of 0x01020304 are stored low byte first.
    EXPECT_EQ(c.At(index)->Item(0).Buffer(), (std::vector<std::uint8_t>{4, 3, 2, 1}));
  });

  list.TriggerWrite(true);
  EXPECT_TRUE(written().second);
}

TEST_F(ListTest, UndoRecordsChangesAndMovesRecordsBetweenTheLists) {
  TDataItemList& list = Rig.AddList();
  list.SetUndoEnabled(true);
  int undoEvents = 0;
  list.SetOnUndoChange([&](const TUndoItem&, TListAction) { ++undoEvents; });
  // Add applies usage after the item joins, so more than the "added" record may exist; afterAdd is
  // the baseline for the counts below.
  TDataItem& item = Add(list, "", iuValue);  // one "added" record, then the settings above
  ASSERT_GE(list.UndoList().Count(), 1);
  const int afterAdd = list.UndoList().Count();

  item.SetTitle("Voltage");
  ASSERT_EQ(list.UndoList().Count(), afterAdd + 1);
  const TUndoItem& record = *list.UndoList().Peek();
  EXPECT_EQ(record.Kind(), kUndoItemChanged);
  EXPECT_EQ(record.Index(), 0);
  // Text2 holds the item text from before the change and Text1 the text after it.
  EXPECT_EQ(record.Text2().find("Voltage"), std::string::npos);  // the text before
  EXPECT_NE(record.Text1().find("<name>Voltage</name>"), std::string::npos);
  item.SetRetyped(true);  // no undo record
  EXPECT_EQ(list.UndoList().Count(), afterAdd + 1);

  // Popping undo moves the record to redo, and popping redo moves it back.
  ASSERT_TRUE(list.UndoList().Pop());  // reverting: the record moves to redo
  EXPECT_EQ(list.RedoList().Count(), 1);
  ASSERT_TRUE(list.RedoList().Pop());  // redoing: back to undo
  EXPECT_EQ(list.UndoList().Count(), afterAdd + 1);
  ASSERT_TRUE(list.UndoList().Pop());
  // A new change records itself and empties redo rather than moving its records.
  item.SetUnits("V");  // a new action clears redo, moving nothing
  EXPECT_EQ(list.RedoList().Count(), 0);
  EXPECT_EQ(list.UndoList().Count(), afterAdd + 1);
  EXPECT_GT(undoEvents, 0);

  // A list with no project still records an added item, with the item's text.
  TDataItemList unbound;
  unbound.SetUndoEnabled(true);
  unbound.AddItem(std::make_unique<TDataItem>());
  ASSERT_EQ(unbound.UndoList().Count(), 1);
  EXPECT_EQ(unbound.UndoList().Peek()->Kind(), kUndoItemAdded);
  EXPECT_NE(unbound.UndoList().Peek()->Text1().find("<item>"), std::string::npos);
}

// The records hold whole item texts: loading them back walks the item
// through its states.
TEST_F(ListTest, UndoTextsRestoreEveryEarlierState) {
  TDataItemList& list = Rig.AddList();
  TDataItem& item = Add(list, kPower, iuParam);
  item.SetMaximumAsInt(5000);
  item.SetValueAsInt(1200);
  // Undo is enabled only after setup, so exactly the three later changes are recorded.
  list.SetUndoEnabled(true);
  std::vector<std::string> states{item.SaveToXmlText()};
  item.SetMultiplier(0.25);
  states.push_back(item.SaveToXmlText());
  item.SetTitle("Phase 2");
  states.push_back(item.SaveToXmlText());
  item.SetMinimum(-0.5);
  states.push_back(item.SaveToXmlText());
  ASSERT_EQ(list.UndoList().Count(), 3);

  // Undo is disabled so loading old texts into the item adds no records of its own.
  list.SetUndoEnabled(false);  // reverting records nothing new
  // The walk runs newest first. Each record's Text1 equals the state after its change, and loading
  // its Text2 recreates the state before it.
  for (int k = 2; k >= 0; --k) {
    const TUndoItem& record = *list.UndoList().Peek();
    EXPECT_EQ(record.Text1(), states[static_cast<std::size_t>(k) + 1]);
    item.LoadFromXmlText(record.Text2());
    EXPECT_EQ(item.SaveToXmlText(), states[static_cast<std::size_t>(k)]);
    ASSERT_TRUE(list.UndoList().Pop());
  }
  // 1200 comes back since it lies under the restored maximum of 5000.
  EXPECT_EQ(item.GetValueAsInt(), 1200);
  EXPECT_EQ(list.RedoList().Count(), 3);
}

TEST_F(ListTest, ItemsLeavingTheListForgetIt) {
  TDataItemList& list = Rig.AddList();
  TDataItem& kept = Add(list, kEnergy);
  TDataItem& moved = Add(list, kPower);
  // Extract hands back ownership and detaches the item from both list and project.
  std::unique_ptr<TDataItem> taken = list.Extract(&moved);
  ASSERT_EQ(taken.get(), &moved);
  EXPECT_EQ(moved.GetOwningList(), nullptr);
  EXPECT_EQ(moved.GetProject(), nullptr);
  moved.SetTitle("changed after leaving");  // reaches no list

  TDataItemList other;
  other.AddItem(std::move(taken));
  EXPECT_EQ(moved.GetOwningList(), &other);
  // After moved has left, deleting kept empties the list.
  list.Delete(list.IndexOf(&kept));
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ListTest, ResolveSymbolsNotifiesOnceWithoutAnItem) {
  TDataItemList list;
  std::vector<int> indexes;
  list.SetOnItemChange([&](TDataItemList&, int index, bool settings, bool, bool, bool) {
    if (settings) indexes.push_back(index);
  });
  TDataItem& item = Add(list, kEnergy);
  indexes.clear();
  // The list has no project, so resolving changes nothing and sends no settings notification.
  list.ResolveSymbols(true);  // no project: nothing changes
  EXPECT_TRUE(indexes.empty());

  std::unique_ptr<TDataItemList> bound = std::make_unique<TDataItemList>();
  TDataItemList& b = *bound;
  Rig.Project->AddDataItems(std::move(bound));
  std::unique_ptr<TDataItem> one = list.Extract(&item);
  b.AddItem(std::move(one));
  int calls = 0;
  // Once bound, resolving sends a single list-wide notification with index -1 instead of one per
  // item.
  b.SetOnItemChange([&](TDataItemList&, int index, bool settings, bool, bool, bool) {
    ++calls;
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(settings);
  });
  b.ResolveSymbols(true);  // the symbol now resolves
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(item.GetSymbolExists());
}

}  // namespace
}  // namespace surpio::runtime
