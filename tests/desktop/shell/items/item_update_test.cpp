// Where the window sends a new item value: its own items, the device pages in
// slot order, the error-log and input-check items, the stations and
// statistics pages, the statistics assignment; and how the version items
// decide what may be read and written.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <deque>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/binding/qv_data_item.h"
#include "desktop/shell/items/page_seam.h"
#include "tests/desktop/shell/window/shell_fixture.h"

namespace surpio::desk {
namespace {

// One journal entry: which page was asked, and whether the window reported being inside an item
// update at that moment.
struct TAsk {
  std::string Page;
  bool InItemUpdate;
};

class TFakePage : public TPageSeam {
 public:
  TFakePage(std::string name, const void* claims, std::vector<TAsk>& journal, const TMainForm& form)
      : FName(std::move(name)), FClaims(claims), FJournal(journal), FForm(form) {}
  // Logs every call. It optionally throws before answering, and answers true only for the one
  // handle it claims.
  bool ItemUpdated(const void* handle) override {
    FJournal.push_back({FName, FForm.InItemUpdate()});
    if (Throws) throw std::runtime_error("page fault");
    return handle == FClaims;
  }
  bool Throws = false;

 private:
  std::string FName;
  const void* FClaims;
  std::vector<TAsk>& FJournal;
  const TMainForm& FForm;
};

class ItemUpdate : public test::TRunningForm {
 protected:
  // The fake pages die with the fixture, so the window's slots are emptied before they go.
  void TearDown() override { Form->Pages() = TPageSlots{}; }

  // The slot of a name: in0..in3, instat, os0..os11, out0..out11,
  // sch0..sch11, stations, statistics.
  TPageSeam*& Slot(const std::string& name) {
    TPageSlots& pages = Form->Pages();
    if (name == "instat") return pages.InputStat;
    if (name == "stations") return pages.Stations;
    if (name == "statistics") return pages.Statistics;
    // Prefixes are tried in this order. A name must start with one of them and continue with
    // digits only, so "out3" does not match "os" and "os11" does not match "out".
    for (const auto& [prefix, row] :
         {std::pair<std::string, TPageSeam**>{"in", pages.Inputs.data()},
          {"os", pages.OutputStatus.data()},
          {"out", pages.Outputs.data()},
          {"sch", pages.ScheduleGroups.data()}}) {
      const std::string number = name.substr(prefix.size());
      if (name.starts_with(prefix) && !number.empty() &&
          number.find_first_not_of("0123456789") == std::string::npos) {
        // Returns a reference into the window's slot array, so assigning through it places a page
        // there.
        return row[std::stoi(number)];
      }
    }
    throw std::invalid_argument("no slot " + name);
  }
  // An item by its key: a window's own item, a family item, or a page's item
  // (made in the main list on first use).
  TQVDataItem& Item(const std::string& key) {
    const TMainItems& items = Form->Items();
    // Fixed keys pick existing window items: one of the window's own, an error-log date or code
    // entry, an input-check entry, or a statistics assignment.
    if (key == "own") return items.Get("PowerL1");
    if (key == "log") return *items.ErrorLogDates[3];
    if (key == "code") return *items.ErrorLogCodes[19];
    if (key == "check") return *items.InputCheck[1];
    if (key == "stat") return items.Get("StatConfig1Surp");
    TQVDataItem*& item = FPageItems[key];
    // Any other key creates a new item on first use and keeps it in FPageItems, so the same key
    // always yields the same handle.
    if (item == nullptr) item = Form->AddDataItem("Page" + key, "src@" + key, 1, 1, 0, 1, 1, 4);
    return *item;
  }
  void Place(const std::string& slot, const std::string& claims) {
    // A deque keeps earlier pages at their addresses while more are added, because the slot stores
    // a raw pointer. An empty claim gives a null handle, so the page claims nothing.
    FPages.emplace_back(slot, claims.empty() ? nullptr : Item(claims).Handle(), Journal, *Form);
    Slot(slot) = &FPages.back();
  }
  std::vector<std::string> Asked() const {
    std::vector<std::string> names;
    for (const TAsk& ask : Journal) names.push_back(ask.Page);
    return names;
  }

  std::vector<TAsk> Journal;
  std::deque<TFakePage> FPages;
  std::map<std::string, TQVDataItem*> FPageItems;
};

struct TRouteCase {
  const char* What;
  std::vector<std::pair<const char*, const char*>> Pages;  // slot, the item it claims ("" none)
  const char* Item;
  std::vector<std::string> Asked;
};

// Lets gtest print a case as its description instead of its bytes.
void PrintTo(const TRouteCase& c, std::ostream* out) { *out << c.What; }

class ItemRouting : public ItemUpdate, public ::testing::WithParamInterface<TRouteCase> {};

TEST_P(ItemRouting, AsksInOrderUntilOneTakesIt) {
  const TRouteCase& c = GetParam();
  for (const auto& [slot, claims] : c.Pages) Place(slot, claims);
  Form->EventItemUpdate(Item(c.Item).Handle());
  EXPECT_EQ(Asked(), c.Asked);
  // Every page is asked while InItemUpdate is true, and the flag is false again once routing ends.
  for (const TAsk& ask : Journal) EXPECT_TRUE(ask.InItemUpdate) << ask.Page;
  EXPECT_FALSE(Form->InItemUpdate());
}

// From the cases, the order is as follows. Window items come first and no page is asked for them.
// Then come inputs, input statistics, all output statuses, outputs and schedules, and the
// error-log and input-check families. After those come stations, then statistics, and last the
// statistics assignment. Routing stops at the first page that claims the item.
INSTANTIATE_TEST_SUITE_P(
    Table, ItemRouting,
    ::testing::Values(
        TRouteCase{"own item before any page", {{"in0", "own"}, {"stations", "own"}}, "own", {}},
        TRouteCase{"slot order, the first claimant wins",
                   {{"sch1", "a"},
                    {"out3", "a"},
                    {"stations", "a"},
                    {"os0", ""},
                    {"instat", ""},
                    {"in2", ""}},
                   "a",
                   {"in2", "instat", "os0", "out3"}},
        TRouteCase{"nobody's item is dropped",
                   {{"statistics", ""},
                    {"sch11", ""},
                    {"out0", ""},
                    {"os11", ""},
                    {"in0", ""},
                    {"stations", ""}},
                   "b",
                   {"in0", "os11", "out0", "sch11", "stations", "statistics"}},
        TRouteCase{"error-log date after the channel pages, before the stations",
                   {{"stations", ""}, {"statistics", ""}, {"sch0", ""}, {"in1", ""}},
                   "log",
                   {"in1", "sch0"}},
        TRouteCase{"error-log code alike", {{"stations", ""}, {"out5", ""}}, "code", {"out5"}},
        TRouteCase{"input check alike", {{"statistics", ""}, {"in3", ""}}, "check", {"in3"}},
        TRouteCase{"a channel page's own item before the families",
                   {{"os2", "log"}, {"out0", ""}},
                   "log",
                   {"os2"}},
        TRouteCase{"stations before statistics",
                   {{"statistics", "c"}, {"stations", "c"}, {"in0", ""}},
                   "c",
                   {"in0", "stations"}},
        TRouteCase{"statistics assignment after every page",
                   {{"statistics", ""}, {"stations", ""}, {"instat", ""}},
                   "stat",
                   {"instat", "stations", "statistics"}},
        TRouteCase{"no pages", {}, "a", {}}),
    [](const ::testing::TestParamInfo<TRouteCase>& info) {
      // Test names may hold only letters and digits, so every other character of the description
      // is dropped.
      std::string name;
      for (const char* c = info.param.What; *c != 0; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

TEST_F(ItemUpdate, TheStatisticsAssignmentShowsAfterThePages) {
  Place("statistics", "");
  TQVDataItem& item = Item("stat");
  // The statistics page declines the item. The window then shows the value 2 as the current index
  // of the matching combo.
  item.SetValueAsInt(2);
  Form->EventItemUpdate(item.Handle());
  EXPECT_EQ(Find<QComboBox>("CoBStatSurplus0L2")->currentIndex(), 2);
  EXPECT_EQ(Asked(), std::vector<std::string>{"statistics"});
}

TEST_F(ItemUpdate, AFailingPageEndsTheRoutingAndTheFlag) {
  Place("in0", "");
  Place("out0", "");
  FPages.front().Throws = true;
  // The first page throws, so out0 is never asked. The exception is caught and written to the
  // MELog text instead of escaping EventItemUpdate.
  Form->EventItemUpdate(Item("a").Handle());
  EXPECT_EQ(Asked(), std::vector<std::string>{"in0"});
  EXPECT_FALSE(Form->InItemUpdate());
  EXPECT_TRUE(Find<QPlainTextEdit>("MELog")->toPlainText().contains(
      QStringLiteral("Exception in EventItemUpdate")));
}

// The version items count only as the device reports them: the 0 that a
// connection reset sets is no report, however late it arrives.
TEST_F(ItemUpdate, AResetWithholdsReadAndWriteUntilTheDeviceReportsBothAgain) {
  const test::TStubControl& stub = Folder.Stub();
  // The stub reports connection status 1. report then sets whether the item counts as received,
  // writes a value or text, and routes the update.
  stub.SetNumber("QVProjectGetIQVProjectConnectionStatus", 1);
  const auto report = [&](bool received, const char* title, std::int64_t value,
                          const char* text = "") {
    stub.SetNumber("QVDataItemGetIQVDataItemDataReceived", received ? 1 : 0);
    TQVDataItem& item = Form->Items().Get(title);
    if (*text != 0) {
      item.SetAllValuesAsText(text);
    } else {
      item.SetValueAsInt(value);
    }
    Form->EventItemUpdate(item.Handle());
  };
  const TFirmwareChecks& checks = Form->FirmwareChecks();
  report(true, "DKVersion", 6);
  report(true, "FWVersionString", 0, "STKEA30020B1");
  ASSERT_TRUE(checks.FReadAllowed);

  // A reset withdraws read permission at once, before any item arrives.
  Form->ResetConnectionState(true);
  EXPECT_FALSE(checks.FReadAllowed);
  // A 0 that is not marked as received changes nothing. A received interface version alone is
  // still not enough; the version text must be reported too.
  report(false, "DKVersion", 0);
  EXPECT_FALSE(checks.FReadAllowed);
  EXPECT_FALSE(checks.FWriteAllowed);
  report(true, "DKVersion", 6);
  EXPECT_FALSE(checks.FReadAllowed);
  report(true, "FWVersionString", 0, "STKEA30020B1");
  EXPECT_TRUE(checks.FReadAllowed);
  EXPECT_TRUE(checks.FWriteAllowed);

  // A version text of the older layout has no verdict: the interface
  // version decides alone; the program's own empty text is no report.
  for (const char* text : {"STKEA012", "STK"}) {
    Form->ResetConnectionState(true);
    report(true, "DKVersion", 6);
    // An unreceived text of the older layout counts for nothing. Once it is received, the
    // interface version 6 alone grants read and write.
    report(false, "FWVersionString", 0, text);
    EXPECT_FALSE(checks.FReadAllowed) << text;
    report(true, "FWVersionString", 0, text);
    EXPECT_TRUE(checks.FReadAllowed) << text;
    EXPECT_TRUE(checks.FWriteAllowed) << text;
  }
  Form->ResetConnectionState(true);
  // Interface version 5 with an older-layout text denies reading.
  report(true, "DKVersion", 5);
  report(true, "FWVersionString", 0, "STKEA012");
  EXPECT_FALSE(checks.FReadAllowed);

  // A version the device reports as 0 is fine.
  Form->ResetConnectionState(true);
  // The order of the two reports does not matter: the text first and the version last also grants
  // reading.
  report(true, "FWVersionString", 0, "STKEA30020B1");
  report(true, "DKVersion", 0);
  EXPECT_TRUE(checks.FReadAllowed);
}

}  // namespace
}  // namespace surpio::desk
