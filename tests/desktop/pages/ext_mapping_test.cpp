// The device mapping table: how an entry resolves and is named, and the
// table over in-memory items: cells, editors, clearing, rows and hints.

#include "desktop/pages/ext_mapping.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "desktop/binding/xml_loc.h"
#include "desktop/pages/ext_frame.h"
#include "desktop/pages/page_frame.h"
#include "desktop/shell/language/message_table.h"
#include "shared/xml/xml.h"
#include "tests/desktop/pages/fake_page_items.h"

namespace surpio::desk::test {
namespace {

// ---- Resolution and naming over plain values ----

TEST(ExtMappingRules, DestinationResolvesToPointDirectionAndName) {
  // One row per case: the device type, the raw destination, the expected resolved (type, index)
  // pair, the remote output slot, the arrow and the shown name. A null Name skips the name check
  // for that case.
  struct TCase {
    TDeviceType Type;
    std::int32_t Dest;
    TResolvedDest Resolved;
    std::int32_t Slot;  // external output shown, -1 none
    TMapArrow Arrow;
    const char* Name;
  };
  using enum TDeviceType;
  // The resolved pair holds the device type as a plain integer, so the expected pairs use these
  // converted values.
  const auto out = static_cast<std::int32_t>(Output);
  const auto mem = static_cast<std::int32_t>(Memory);
  const auto pow = static_cast<std::int32_t>(Power);
  for (const TCase& c : {
           // Worked rows: an output destination 2 resolves to output index 1 and slot 7, and
           // destination 6 to index 5 and slot 11. Output 7 passes to memory 0 with no slot. For a
           // memory entry, destination 3 reaches output 2 (slot 8), while 7 and 13 reach power 0
           // and 6, named RP1 and RP7.
           TCase{Output, 2, {out, 1}, 7, TMapArrow::ToStation, "RO2"},
           TCase{Output, 6, {out, 5}, 11, TMapArrow::ToStation, "RO6"},
           TCase{Output, 7, {mem, 0}, -1, TMapArrow::None, "M1"},
           TCase{Memory, 3, {out, 2}, 8, TMapArrow::ToStation, "RO3"},
           TCase{Memory, 7, {pow, 0}, -1, TMapArrow::FromStation, "RP1"},
           TCase{Memory, 13, {pow, 6}, -1, TMapArrow::FromStation, "RP7"},
           TCase{Temperature, 1, {mem, 0}, -1, TMapArrow::FromStation, "M1"},
           TCase{BinaryInput, 1, {mem, 0}, -1, TMapArrow::FromStation, "M1"},
           TCase{Power, 2, {mem, 1}, -1, TMapArrow::FromStation, "M2"},
           TCase{Unspecified, 3, {0, 0}, -1, TMapArrow::None, "none"},
           TCase{Output, 0, {0, 0}, -1, TMapArrow::None, nullptr},
       }) {
    const auto type = static_cast<std::int32_t>(c.Type);
    // Failure messages then carry the case's type/destination pair.
    SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(c.Dest));
    const TResolvedDest resolved = ResolveDestination(type, c.Dest);
    EXPECT_EQ(resolved, c.Resolved);
    EXPECT_EQ(ResolvedOutputSlot(resolved), c.Slot);
    EXPECT_EQ(MappingArrow(type, resolved), c.Arrow);
    if (c.Name != nullptr) {
      EXPECT_EQ(DestinationName(type, c.Dest, "none"), c.Name);
    }
  }
  // Toward the station is a left arrow and from the station a right arrow. No direction gives
  // empty text.
  EXPECT_EQ(ArrowText(TMapArrow::ToStation), "\u2190");
  EXPECT_EQ(ArrowText(TMapArrow::FromStation), "\u2192");
  EXPECT_EQ(ArrowText(TMapArrow::None), "");
  // Type 9 is not among the cases above and still yields the given fallback text.
  EXPECT_EQ(DestinationName(9, 1, "none"), "none");
}

TEST(ExtMappingRules, SourceNameFallsBackToStoredNameThenNumber) {
  // Station 1 has three type-2 maps: Boiler, Heater and an unnamed one. Source numbers count from
  // 1 among maps with the same station and type, so the type-4 Tank map does not shift them.
  const std::vector<TStationMap> maps = {
      {1, 2, "Boiler"}, {2, 2, "Pump"}, {1, 4, "Tank"}, {1, 2, "Heater"}, {1, 2, ""}};
  struct TCase {
    std::int32_t Station, Type, Source;
    const char* Stored;
    const char* Shown;
  };
  // The stored name is shown only when the map lookup gives no name. Source 0 always shows the
  // none text. With neither a map name nor a stored name, the result is "Dev" plus the source
  // number.
  for (const TCase& c : {
           TCase{1, 2, 1, "Old", "Boiler"},
           TCase{1, 2, 2, "", "Heater"},  // the second map of station 1 with outputs
           TCase{2, 2, 1, "", "Pump"},
           TCase{1, 2, 3, "Kept", "Kept"},  // a map without a name
           TCase{1, 2, 4, "Kept", "Kept"},  // no such map
           TCase{3, 2, 2, "", "Dev2"},
           TCase{1, 2, 0, "Old", "none"},
       }) {
    SCOPED_TRACE(std::to_string(c.Station) + "/" + std::to_string(c.Type) + "/" +
                 std::to_string(c.Source));
    EXPECT_EQ(SourceCellText(SourceDeviceName(maps, c.Station, c.Type, c.Source), c.Stored,
                             c.Source, "none"),
              c.Shown);
  }
  // The unnamed map stays in the list, so a choice's position still matches its source number.
  EXPECT_EQ(SourceChoices(maps, 1, 2), (std::vector<std::string>{"Boiler", "Heater", ""}));
  EXPECT_TRUE(SourceChoices(maps, 5, 2).empty());
}

TEST(ExtMappingRules, TextsAndRowCount) {
  // Per-mille values are cut, not rounded, to whole percent: 755 gives 75 and 9 gives 0.
  EXPECT_EQ(PerMilleText(755), "75 %");
  EXPECT_EQ(PerMilleText(1000), "100 %");
  EXPECT_EQ(PerMilleText(9), "0 %");
  // Device texts fill the pattern, never act as one.
  EXPECT_EQ(StationText("Station", 1, "%1 %s"), "Station 1 (%1 %s)");
  // Worked counts: nothing in use gives 2. Entry 3 as the last in use gives 5 and entry 5 gives 7.
  // Six added entries with only entry 0 in use give 6.
  struct TCase {
    std::int32_t Added;
    std::array<bool, 6> InUse;
    std::int32_t Rows;
  };
  for (const TCase& c :
       {TCase{0, {}, 2}, TCase{0, {true, false, false, true}, 5}, TCase{6, {true}, 6},
        TCase{0, {false, false, false, false, false, true}, 7}})
    EXPECT_EQ(MappingRowCount(c.Added, c.InUse), c.Rows) << c.Added;
}

// ---- The table over in-memory items ----

// The page's part: station labels and alive states, hint and end-editing
// requests noted.
class TMappingPage final : public TPageFrame, public TExtMappingHost {
 public:
  // The page is both the frame and the mapping's host, so labels, alive states and end-editing
  // requests come from the fields below.
  explicit TMappingPage(TPageHost& host) : TPageFrame(host, nullptr), Mapping(*this, this) {}

  // Items are registered through the page's own AddItem, so the fake host sends their updates back
  // to this page.
  void Init(std::int32_t /*index*/) override {
    Mapping.Init([this](const std::string& title, const std::string& symbol, std::int32_t usage,
                        std::int32_t digits, std::int32_t format, double multiplier,
                        std::int32_t count, std::int32_t dataType) {
      return AddItem(title, symbol, usage, digits, format, multiplier, count, dataType);
    });
  }
  // Whatever the table returns here is what Host.Update reports to the tests.
  bool ItemUpdated(const void* handle) override { return Mapping.ItemUpdated(handle); }

  // Station indexes count from 0, so Labels[0] is shown as "Station 1 (Garage)". at() throws for
  // an index outside 0 to 5.
  std::string StationLabel(int index) const override {
    return Labels.at(static_cast<std::size_t>(index));
  }
  bool StationAlive(int index) const override { return Alive.at(static_cast<std::size_t>(index)); }
  // The clear button is expected to raise this count once per used entry it clears.
  void RequestEndEditing() noexcept override { ++EndEditingRequests; }

  // Stations 4 to 6 have empty labels and show as "Station 4 ()" and so on.
  std::array<std::string, 6> Labels = {"Garage", "Shed", "Attic", "", "", ""};
  // Only stations 1 and 2 are alive, so an entry on station 3 keeps its light off.
  std::array<bool, 6> Alive = {true, true, false, false, false, false};
  int EndEditingRequests = 0;
  TExtMapping Mapping;
};

class ExtMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh page and items, and Init must run before Host.Item can find any
    // title.
    Page = std::make_unique<TMappingPage>(Host);
    Page->Init(0);
  }
  TExtMapping& Table() { return Page->Mapping; }
  QAbstractItemModel& Model() { return *Table().SGMappings->model(); }
  // Display text comes from the default role. Picture names such as LED_GREEN or CLOSE come from
  // UserRole + 1.
  std::string Text(int entry, int column) {
    return Model().data(Model().index(entry, column)).toString().toStdString();
  }
  std::string Picture(int entry, int column) {
    return Model().data(Model().index(entry, column), Qt::UserRole + 1).toString().toStdString();
  }
  void SetText(const std::string& title, const std::string& text) {
    SetItemText(*Host.Item(title), text);
  }
  // Entry e (from 0) as station, type, source and destination.
  void SetEntry(int e, std::int64_t station, std::int64_t type, std::int64_t source,
                std::int64_t dest) {
    // Item titles number entries from 1, so entry 0 is WeavioMap1.
    const std::string prefix = "WeavioMap" + std::to_string(e + 1);
    Host.Update(prefix + "Sta", station);
    Host.Update(prefix + "Type", type);
    Host.Update(prefix + "Src", source);
    Host.Update(prefix + "Dest", dest);
  }
  // An editor of entry e's column, filled from the grid.
  std::unique_ptr<QComboBox> Editor(int e, int column) {
    QAbstractItemDelegate* delegate = Table().SGMappings->itemDelegate();
    // The result is null for a column without a choice list, such as the arrow column.
    std::unique_ptr<QComboBox> combo(qobject_cast<QComboBox*>(
        delegate->createEditor(Table().SGMappings->viewport(), {}, Model().index(e, column))));
    if (combo) delegate->setEditorData(combo.get(), Model().index(e, column));
    return combo;
  }
  // Takes the same delegate path as a user's pick: create the editor, load the current value,
  // select an index, then write back through setModelData.
  void Choose(int e, int column, int index) {
    std::unique_ptr<QComboBox> combo = Editor(e, column);
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(index);
    Table().SGMappings->itemDelegate()->setModelData(combo.get(), &Model(),
                                                     Model().index(e, column));
  }
  static std::vector<std::string> Items(const QComboBox& combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo.count(); ++i) items.push_back(combo.itemText(i).toStdString());
    return items;
  }

  TFakePageHost Host;
  std::unique_ptr<TMappingPage> Page;
};

TEST_F(ExtMapping, RegistersEntriesStationMapsAndRemoteOutputsInOrder) {
  const std::vector<TPageItem*>& items = Page->PageItems();
  // Worked count: 6 entries × 5 items (Sta, Type, Src, Dest, Name), 48 station maps × 3 items, and
  // 6 remote outputs (6 to 11) × 4 items (Label, Value, Ping, Fail).
  ASSERT_EQ(items.size(), 30U + 144U + 24U);
  const auto item = [&](std::size_t i) { return static_cast<TFakePageItem*>(items.at(i)); };
  EXPECT_EQ(item(0)->Title, "WeavioMap1Sta");
  EXPECT_EQ(item(0)->Symbol, "../src/weavio.c@asMap[0].bStation");
  EXPECT_EQ(item(29)->Title, "WeavioMap6Name");
  EXPECT_EQ(item(29)->Symbol, "../src/weavio.c@asMap[5].acSrcName");
  // Entry names use format 4, the format the fake item reads as characters; entry names have usage
  // 1, station map names usage 0.
  EXPECT_EQ(item(29)->Format, 4);
  EXPECT_EQ(item(29)->Usage, 1);
  EXPECT_EQ(item(30)->Title, "WeavioMaps1Sta");
  EXPECT_EQ(item(173)->Title, "WeavioMaps48Name");
  EXPECT_EQ(item(173)->Symbol, "../src/weavio.c@asStationMap[47].acName");
  EXPECT_EQ(item(173)->Usage, 0);
  // Remote output items are numbered by their slot, so the first one is slot 6, not slot 0.
  EXPECT_EQ(item(174)->Title, "WeavioOut6Label");
  EXPECT_EQ(item(174)->Symbol, "../src/weavio.c@asExtOut[6].acDesc");
  EXPECT_EQ(item(197)->Title, "WeavioOut11Ping");
}

TEST_F(ExtMapping, EntryCellsShowTheResolvedRemoteOutput) {
  // Slot 7 gets value 755, ping 42 and label Pump; slot 8 gets only a ping. Station 1's first
  // type-2 map is named Boiler.
  Host.Update("WeavioOut7Value", 755);
  Host.Update("WeavioOut7Ping", 42);
  SetText("WeavioOut7Label", "Pump");
  Host.Update("WeavioOut8Ping", 17);
  SetText("WeavioMaps1Name", "Boiler");
  Host.Update("WeavioMaps1Sta", 1);
  Host.Update("WeavioMaps1Type", 2);
  // Three adds give rows for entries 0 to 2, and row 3 stays as an unused row.
  Table().BUAddEntryClick();
  Table().BUAddEntryClick();
  Table().BUAddEntryClick();
  SetEntry(0, 1, 2, 1, 2);  // output 2 of station 1: RO2, slot 7
  SetEntry(1, 2, 1, 0, 3);  // memory 3 of station 2: slot 8
  SetEntry(2, 3, 4, 2, 1);  // temperature 1: from the station, no values
  struct TCase {
    int Entry;
    std::array<const char*, 8> Texts;
    const char* Led;
  };
  // Columns 0 to 7 are station, type, source, arrow, destination, label, value and ping. Column 7
  // also carries the light picture and column 8 the clear-button picture. Entry 1 has source 0 and
  // shows "none", and slot 8 has no value, so it shows "0 %". Entry 2 finds no map for station 3,
  // so it shows Dev2 with no values, and its light is off because station 3 is not alive.
  for (const TCase& c : {
           TCase{0,
                 {"Station 1 (Garage)", "output", "Boiler", "\u2190", "RO2", "Pump", "75 %", "42"},
                 "LED_GREEN"},
           TCase{1,
                 {"Station 2 (Shed)", "memory", "none", "\u2190", "RO3", "", "0 %", "17"},
                 "LED_GREEN"},
           TCase{2,
                 {"Station 3 (Attic)", "temperature", "Dev2", "\u2192", "M1", "", "", "0"},
                 "LED_OFF"},
       }) {
    for (int column = 0; column < 8; ++column)
      EXPECT_EQ(Text(c.Entry, column), c.Texts[static_cast<std::size_t>(column)])
          << c.Entry << "/" << column;
    EXPECT_EQ(Picture(c.Entry, 7), c.Led) << c.Entry;
    EXPECT_EQ(Picture(c.Entry, 8), "CLOSE") << c.Entry;
  }
  // The unused row 3 cannot be cleared, so its button is drawn disabled.
  EXPECT_EQ(Picture(3, 8), "CLOSE_DISABLED");
  EXPECT_EQ(Text(3, 0), "unused");
  EXPECT_EQ(Text(3, 1), "unspecified");

  // A failing output or a station that is not alive puts the light out.
  Host.Update("WeavioOut7Fail", 1);
  EXPECT_EQ(Picture(0, 7), "LED_OFF");
  // The light is restored between checks so that each condition alone is shown to turn it off.
  Host.Update("WeavioOut7Fail", 0);
  Page->Alive[0] = false;
  EXPECT_EQ(Picture(0, 7), "LED_OFF");
  // The light's hint follows the station's alive state, not the output's fail flag.
  EXPECT_EQ(Table().HintText(0, 7).toStdString(), Message(TMsg::HintQn));
  Page->Alive[0] = true;
  EXPECT_EQ(Table().HintText(0, 7).toStdString(), Message(TMsg::HintQa));
  // Only the light and clear columns carry hints here; the label column has none.
  EXPECT_EQ(Table().HintText(0, 8).toStdString(), "Clear entry");
  EXPECT_EQ(Table().HintText(0, 5).toStdString(), "");
}

TEST_F(ExtMapping, DeviceTextsAndStrayStationNumbersShowAsTheyAre) {
  // A label holding % and %1 placeholders is shown exactly as written, and type 9 falls back to
  // "unspecified".
  Page->Labels[0] = "%1 %s";
  SetEntry(0, 1, 9, 0, 0);
  EXPECT_EQ(Text(0, 0), "Station 1 (%1 %s)");
  EXPECT_EQ(Text(0, 1), "unspecified");
  // A station above 6 names none, is never alive and selects nothing.
  SetEntry(0, 9, 2, 0, 1);
  // Destination 1 reaches slot 6. That slot's ping is set, yet the light stays off because station
  // 9 is never alive.
  Host.Update("WeavioOut6Ping", 5);
  EXPECT_EQ(Text(0, 0), "Station 9 (?)");
  EXPECT_EQ(Picture(0, 7), "LED_OFF");
  const std::unique_ptr<QComboBox> combo = Editor(0, 0);
  ASSERT_TRUE(combo);
  // The station list holds "unused" plus six stations (7 items), and station 9 matches none of
  // them.
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(combo->count(), 7);
  // A long label widens its column and the grid rather than being cut off.
  Page->Labels[1] = "ABCDEFGHIJKLMNOP";
  SetEntry(1, 2, 2, 0, 0);
  QTableView& grid = *Table().SGMappings;
  const int before = grid.columnWidth(0);
  // TimerStep refits the columns to their texts. The grid is then sized to the column widths plus
  // both frame edges, which the loop below adds up.
  Table().TimerStep();
  EXPECT_GT(grid.columnWidth(0), before);
  EXPECT_GE(grid.columnWidth(0),
            grid.fontMetrics().horizontalAdvance(QString::fromStdString(Text(1, 0))));
  int width = 2 * grid.frameWidth();
  for (int column = 0; column < 9; ++column) width += grid.columnWidth(column);
  EXPECT_EQ(grid.width(), width);
}

TEST_F(ExtMapping, EditorsOfferTheEntrysChoicesAndWriteOnlyChanges) {
  // Maps 1 and 3 belong to station 1 and map 2 to station 2, all of type 2, named DevA, DevB and
  // DevC in order.
  for (int m = 0; m < 3; ++m) {
    const std::string prefix = "WeavioMaps" + std::to_string(m + 1);
    Host.Update(prefix + "Sta", m == 1 ? 2 : 1);
    Host.Update(prefix + "Type", 2);
    SetText(prefix + "Name", "Dev" + std::string(1, static_cast<char>('A' + m)));
  }
  SetEntry(0, 1, 2, 2, 3);
  SetText("WeavioMap1Name", "DevC");
  EXPECT_EQ(Items(*Editor(0, 0)),
            (std::vector<std::string>{"unused", "Station 1 (Garage)", "Station 2 (Shed)",
                                      "Station 3 (Attic)", "Station 4 ()", "Station 5 ()",
                                      "Station 6 ()"}));
  // Type list positions match type numbers: type 2 is at index 2 of six choices.
  EXPECT_EQ(Editor(0, 1)->currentIndex(), 2);
  EXPECT_EQ(Editor(0, 1)->count(), 6);
  // Source 2 is station 1's second type-2 map (DevC), so it sits at index 2 after "none".
  EXPECT_EQ(Items(*Editor(0, 2)), (std::vector<std::string>{"none", "DevA", "DevC"}));
  EXPECT_EQ(Editor(0, 2)->currentIndex(), 2);
  EXPECT_EQ(Items(*Editor(0, 4)),
            (std::vector<std::string>{"none", "RO1", "RO2", "RO3", "RO4", "RO5", "RO6"}));
  // Destination 3 (RO3) is at index 3 because "none" takes index 0.
  EXPECT_EQ(Editor(0, 4)->currentIndex(), 3);
  EXPECT_EQ(Editor(0, 3), nullptr);

  TFakePageItem& src = *Host.Item("WeavioMap1Src");
  TFakePageItem& dest = *Host.Item("WeavioMap1Dest");
  // The same choice writes nothing.
  src.Calls.clear();
  // Index 1 is station 1, which the entry already has, so nothing is written.
  Choose(0, 0, 1);
  EXPECT_TRUE(src.Calls.empty());
  // Station 1 -> 2: source and destination back to none, the stored name gone.
  Choose(0, 0, 2);
  EXPECT_EQ(Host.Item("WeavioMap1Sta")->GetValueAsInt(), 2);
  EXPECT_EQ(src.GetValueAsInt(), 0);
  EXPECT_EQ(dest.GetValueAsInt(), 0);
  EXPECT_EQ(GetItemText(*Host.Item("WeavioMap1Name")), "");
  // With station 2 selected, only its single type-2 map is offered.
  EXPECT_EQ(Items(*Editor(0, 2)), (std::vector<std::string>{"none", "DevB"}));
  Choose(0, 4, 4);
  EXPECT_EQ(dest.GetValueAsInt(), 4);
  // A type change resets them as well; a type without points offers none.
  Choose(0, 1, 4);
  EXPECT_EQ(dest.GetValueAsInt(), 0);
  EXPECT_EQ(Items(*Editor(0, 4)), (std::vector<std::string>{"none"}));
}

TEST_F(ExtMapping, ClearedEntryKeepsItsRowWithPlaceholdersUntilTheNextRead) {
  // Only entry 1 is used, so after the tick there are two rows, and entry 0 stays empty.
  Host.Update("WeavioOut7Ping", 42);
  Host.Update("WeavioOut7Value", 500);
  SetEntry(1, 1, 2, 1, 2);
  Table().TimerStep();
  ASSERT_EQ(Model().rowCount(), 2);
  // One click on the clear button of an empty entry does nothing, on a
  // used one clears it.
  QTableView& grid = *Table().SGMappings;
  // Row 0 is empty, so its clear button requests no end of editing. Row 1's click clears the
  // entry's four choice items to 0 and requests it once.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                    grid.visualRect(Model().index(0, 8)).center());
  EXPECT_EQ(Page->EndEditingRequests, 0);
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                    grid.visualRect(Model().index(1, 8)).center());
  EXPECT_EQ(Page->EndEditingRequests, 1);
  for (const char* title : {"WeavioMap2Sta", "WeavioMap2Type", "WeavioMap2Src", "WeavioMap2Dest"})
    EXPECT_EQ(Host.Item(title)->GetValueAsInt(), 0) << title;
  // The cleared row stays in place until a read. It shows empty arrow, label and value, a ping of
  // "0", an unlit light and a disabled clear button. The ping text takes the palette's disabled
  // text colour.
  Table().TimerStep();
  ASSERT_EQ(Model().rowCount(), 2);
  EXPECT_EQ(Text(1, 3), "");
  EXPECT_EQ(Text(1, 5), "");
  EXPECT_EQ(Text(1, 6), "");
  EXPECT_EQ(Text(1, 7), "0");
  EXPECT_EQ(Picture(1, 7), "LED_OFF");
  EXPECT_EQ(Picture(1, 8), "CLOSE_DISABLED");
  EXPECT_EQ(Model().data(Model().index(1, 7), Qt::ForegroundRole).value<QColor>(),
            Table().SGMappings->palette().color(QPalette::Disabled, QPalette::Text));
  // After a read, the next tick drops the cleared row, which leaves one row.
  Table().ResetOnRead();
  Table().TimerStep();
  EXPECT_EQ(Model().rowCount(), 1);
}

TEST_F(ExtMapping, RowsFollowEntriesInUseAndAddEntry) {
  // With no entry in use there is one row.
  EXPECT_EQ(Model().rowCount(), 1);
  Host.Update("WeavioMap1Sta", 1);
  Host.Update("WeavioMap4Type", 3);
  Table().TimerStep();
  EXPECT_EQ(Model().rowCount(), 4);  // header and entries 0 to 3
  EXPECT_TRUE(Table().BUAddEntry->isEnabled());
  // Two adds reach six rows. The button is then disabled, a further click adds nothing, and ticks
  // keep the added rows.
  Table().BUAddEntryClick();
  // Entry 1's station and entry 4's type are set, so the rows run through entry 3.
  Table().BUAddEntryClick();
  EXPECT_EQ(Model().rowCount(), 6);
  Table().TimerStep();
  EXPECT_EQ(Model().rowCount(), 6);
  EXPECT_FALSE(Table().BUAddEntry->isEnabled());
  Table().BUAddEntryClick();
  EXPECT_EQ(Model().rowCount(), 6);
  // A read forgets the added rows.
  Table().ResetOnRead();
  Table().TimerStep();
  EXPECT_EQ(Model().rowCount(), 4);
  EXPECT_TRUE(Table().BUAddEntry->isEnabled());
}

TEST_F(ExtMapping, OneClickOnAChoiceCellOpensItsList) {
  // The window must be shown and exposed before a click can reach the grid's viewport.
  Page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
  QTableView& grid = *Table().SGMappings;
  // A single click on the type cell is expected to open the editor together with its popup list.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                    grid.visualRect(Model().index(0, 1)).center());
  // The check closes any open popup so it does not outlive the test. It is polled for up to 1000
  // ms because the popup may open later.
  const auto popupShown = [&] {
    for (QComboBox* combo : grid.viewport()->findChildren<QComboBox*>()) {
      if (combo->view()->isVisible()) {
        combo->hidePopup();
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(QTest::qWaitFor(popupShown, 1000));
}

TEST_F(ExtMapping, UpdatesTakenOnlyForEntryChoices) {
  // Only an entry's station, type, source and destination updates are taken; its name, station map
  // items and output pings are not.
  for (const char* title : {"WeavioMap3Sta", "WeavioMap3Type", "WeavioMap3Src", "WeavioMap3Dest"})
    EXPECT_TRUE(Host.Update(title, 1)) << title;
  for (const char* title : {"WeavioMap3Name", "WeavioMaps5Sta", "WeavioOut9Ping"})
    EXPECT_FALSE(Host.Update(title, 1)) << title;
}

TEST_F(ExtMapping, TimerRedrawsNamesThatComeFromStationMapsAndLabels) {
  // Entry 0 is drawn before its station's map and label are known.
  SetEntry(0, 1, 2, 1, 0);
  Table().TimerStep();
  // The station's device list and label arrive later and reach no entry.
  SetText("WeavioMaps1Name", "Boiler");
  Host.Update("WeavioMaps1Sta", 1);
  Host.Update("WeavioMaps1Type", 2);
  Page->Labels[0] = "Barn";
  // No item update reaches entry 0, so only the tick can signal the change.
  const QSignalSpy spy(&Model(), &QAbstractItemModel::dataChanged);
  Table().TimerStep();
  // A dataChanged range counts as a redraw when its top-left and bottom-right indexes cover row 0
  // and the column. The checked columns are station, source, arrow and light.
  for (const int column : {0, 2, 3, 7}) {
    const bool redrawn = std::any_of(spy.begin(), spy.end(), [&](const QList<QVariant>& args) {
      const auto first = args.at(0).value<QModelIndex>();
      const auto last = args.at(1).value<QModelIndex>();
      return first.row() <= 0 && last.row() >= 0 && first.column() <= column &&
             last.column() >= column;
    });
    EXPECT_TRUE(redrawn) << column;
  }
  EXPECT_EQ(Text(0, 2), "Boiler");
}

TEST_F(ExtMapping, StoresSourceNamesAndClearsOnDefaults) {
  // Station 2 has one type-4 map, Tank. Entry 0's source 1 finds it, while entry 1's source 2
  // finds no map.
  Host.Update("WeavioMaps2Sta", 2);
  Host.Update("WeavioMaps2Type", 4);
  SetText("WeavioMaps2Name", "Tank");
  SetEntry(0, 2, 4, 1, 1);
  SetEntry(1, 2, 4, 2, 1);  // no such map: the stored name stays
  SetText("WeavioMap2Name", "Old");
  // StoreToItems writes each resolved map name into the entry's name item and leaves a stored name
  // where no map is found.
  Table().StoreToItems();
  EXPECT_EQ(GetItemText(*Host.Item("WeavioMap1Name")), "Tank");
  EXPECT_EQ(GetItemText(*Host.Item("WeavioMap2Name")), "Old");

  // Entry 0 is cleared first so the defaults can be shown to also undo that cleared state.
  // SetDefaults zeros the entry and map items and empties both kinds of name.
  Table().ClearEntry(0);
  Table().SetDefaults();
  for (const char* title : {"WeavioMap2Sta", "WeavioMap2Type", "WeavioMaps2Sta", "WeavioMaps2Type"})
    EXPECT_EQ(Host.Item(title)->GetValueAsInt(), 0) << title;
  EXPECT_EQ(GetItemText(*Host.Item("WeavioMap2Name")), "");
  EXPECT_EQ(GetItemText(*Host.Item("WeavioMaps2Name")), "");
  // Defaults leave no entry cleared: its arrow shows again.
  Host.Update("WeavioMap1Type", 4);
  EXPECT_EQ(Text(0, 3), "\u2192");
}

TEST_F(ExtMapping, LanguageReplacesTheTableTexts) {
  TXmlLoc document;
  // Only the station header, the output type, the add button and the none text are translated.
  // Other texts such as the "Dev. type" header stay as they were.
  document.SetText(
      "<surpiodesk_common_language_set><weavio_map_station>Stanice</weavio_map_station>"
      "<weavio_type_output>vystup</weavio_type_output><weavio_add>Pridat</weavio_add>"
      "<weavio_device_none>zadne</weavio_device_none></surpiodesk_common_language_set>");
  document.Section = document.Nodes().NodeByName("surpiodesk_common_language_set");
  Table().LoadLanguage(document);
  SetEntry(0, 1, 2, 0, 0);
  EXPECT_EQ(Text(0, 0), "Stanice 1 (Garage)");
  EXPECT_EQ(Text(0, 1), "vystup");
  EXPECT_EQ(Text(0, 2), "zadne");
  EXPECT_EQ(Model().headerData(0, Qt::Horizontal).toString().toStdString(), "Stanice");
  EXPECT_EQ(Model().headerData(1, Qt::Horizontal).toString().toStdString(), "Dev. type");
  EXPECT_EQ(Table().BUAddEntry->text().toStdString(), "Pridat");
  ResetMessages();
}

TEST(ExtMappingOnThePage, ItemsFollowTheStationsAndTheTableTicksWithThePage) {
  TFakePageHost host;
  // On the full page, 69 station items come first. Then come 30 entry items (69 to 98), 144 map
  // items (99 to 242) and 24 output items (243 to 266), followed by 11 further items up to 277.
  TFrmExt page(host, {}, nullptr);
  page.Init();
  const std::vector<TPageItem*>& items = page.PageItems();
  ASSERT_EQ(items.size(), 278U);
  const auto title = [&](std::size_t i) { return static_cast<TFakePageItem*>(items.at(i))->Title; };
  EXPECT_EQ(title(68), "WeavioSta6Timeout");
  EXPECT_EQ(title(69), "WeavioMap1Sta");
  EXPECT_EQ(title(99), "WeavioMaps1Sta");
  EXPECT_EQ(title(243), "WeavioOut6Label");
  EXPECT_EQ(title(267), "WeavioNewType");
  EXPECT_EQ(title(277), "WeavioEEWrite");

  // Station labels come from the page's station name items. The page takes the entry update but
  // not the map update.
  SetItemText(*host.Item("WeavioSta2Name"), "Shed");
  EXPECT_TRUE(host.Update("WeavioMap3Sta", 2));
  EXPECT_FALSE(host.Update("WeavioMaps3Sta", 2));
  page.TIExtTimer();
  const QAbstractItemModel& model = *page.Mapping().SGMappings->model();
  // Entry 2 is in use, so its tick leaves three rows.
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.data(model.index(2, 0)).toString().toStdString(), "Station 2 (Shed)");
  EXPECT_EQ(page.LBMappingTable, page.Mapping().LBMappingTable);
}

TEST(ExtMappingBeforeInit, DrawsAndTicksNothing) {
  TFakePageHost host;
  TMappingPage page(host);
  QAbstractItemModel& model = *page.Mapping.SGMappings->model();
  // Before Init nothing is drawn, there are no hints, and a tick keeps the single empty row.
  EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
  EXPECT_EQ(page.Mapping.HintText(0, 8).toStdString(), "");
  page.Mapping.TimerStep();
  EXPECT_EQ(model.rowCount(), 1);
}

}  // namespace
}  // namespace surpio::desk::test
