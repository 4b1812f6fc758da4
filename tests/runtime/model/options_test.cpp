/*
 * Checks that each options record has the right defaults, writes the expected XML text, and loads
 * that text back. The tests also cover how loading handles missing, out-of-range and oddly cased
 * elements. Setters are checked to notify only on a real change, and Assign to notify once and to
 * copy only from its own class. Window-item options are written in two parts, a plain section and
 * a "_dsk" section, through free Save/Load functions; the tests pin which settings land in which
 * part.
 */
#include "runtime/model/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "shared/base/error.h"
#include "shared/base/tick_count.h"
#include "tests/runtime/model/records_test_util.h"

namespace surpio::runtime {
namespace {

using testing::SavedText;
using testing::TDoc;

TEST(GeneralOptions, DefaultsGoldenTextAndRoundTrip) {
  const double before = shared::NowFromTicks();
  TGeneralOptions options;
  EXPECT_TRUE(options.BackupFiles);
  EXPECT_TRUE(options.CheckForUpdates);
  EXPECT_TRUE(options.ShowQuickNavigation);
  EXPECT_TRUE(options.ShowWelcomePage);
  EXPECT_EQ(options.UpdateCheckPeriod, 7);
  // The last check date defaults to the current time; the margin of 1.0/86400 of a day is one
  // second on each side of construction.
  EXPECT_GE(options.LastUpdateCheckDate, before - 1.0 / 86400);
  EXPECT_LE(options.LastUpdateCheckDate, shared::NowFromTicks() + 1.0 / 86400);

  options.LastUpdateCheckDate = 45000.5;  // 2023-03-15 12:00:00
  options.UpdateCheckPeriod = 30;
  options.ShowWelcomePage = false;
  // The golden text fixes the element order and shows booleans written as 1 or 0 and the date
  // written as text.
  const std::string text = SavedText([&](shared::TXmlNode& root) { options.SaveToXml(root); });
  EXPECT_EQ(text,
            "<root>\n"
            "  <general_options>\n"
            "    <backup_files>1</backup_files>\n"
            "    <check_for_updates>1</check_for_updates>\n"
            "    <update_check_period>30</update_check_period>\n"
            "    <show_quick_navigation>1</show_quick_navigation>\n"
            "    <show_welcome_page>0</show_welcome_page>\n"
            "    <last_update_check_date>2023-03-15 12:00:00</last_update_check_date>\n"
            "  </general_options>\n"
            "</root>\n");
  TDoc doc(text);
  TGeneralOptions loaded;
  loaded.LoadFromXml(doc.Root());
  EXPECT_EQ(loaded.UpdateCheckPeriod, 30);
  EXPECT_FALSE(loaded.ShowWelcomePage);
  EXPECT_NEAR(loaded.LastUpdateCheckDate, 45000.5, 1e-9);

  // Elements missing from the document keep their current values, so UpdateCheckPeriod is still 30
  // from the previous load.
  TDoc partial("<root><general_options><backup_files>0</backup_files></general_options></root>");
  loaded.LoadFromXml(partial.Root());
  EXPECT_FALSE(loaded.BackupFiles);
  EXPECT_EQ(loaded.UpdateCheckPeriod, 30);
}

TEST(ProjectOptions, DefaultsGoldenTextAndLoadRules) {
  TProjectOptions options;
  EXPECT_EQ(SavedText([&](shared::TXmlNode& root) { options.SaveToXml(root); }),
            "<root>\n"
            "  <project_options>\n"
            "    <address_width>4</address_width>\n"
            "    <auto_load_debug_info>0</auto_load_debug_info>\n"
            "    <bytes_per_address>1</bytes_per_address>\n"
            "    <endianness>0</endianness>\n"
            "    <live_update>0</live_update>\n"
            "    <system_id>0</system_id>\n"
            "    <primary_project_id></primary_project_id>\n"
            "    <protocol_enabled>1</protocol_enabled>\n"
            "  </project_options>\n"
            "</root>\n");

  struct Case {
    const char* Body;
    std::int32_t BytesPerAddress;
  };
  // Loading bounds bytes per address: 0 gives 1, 9 gives 4, 2 is kept, and the non-number "two"
  // leaves 1.
  for (const Case c : {Case{"<bytes_per_address>0</bytes_per_address>", 1},
                       Case{"<bytes_per_address>9</bytes_per_address>", 4},
                       Case{"<bytes_per_address>2</bytes_per_address>", 2},
                       Case{"<bytes_per_address>two</bytes_per_address>", 1}}) {
    TProjectOptions loaded;
    TDoc doc(std::string("<root><project_options>") + c.Body + "</project_options></root>");
    loaded.LoadFromXml(doc.Root());
    EXPECT_EQ(loaded.BytesPerAddress(), c.BytesPerAddress) << c.Body;
  }

  // The upper-case section name is still found, the braced identifier is lowered and its braces
  // and dashes become underscores, and endianness 257 loads as 1.
  TDoc doc(
      "<root><PROJECT_OPTIONS><primary_project_id>{0F3A9C2E-5B1D-4E7A-9C0B-1A2B3C4D5E6F}"
      "</primary_project_id><endianness>257</endianness><system_id>2</system_id>"
      "<protocol_enabled>0</protocol_enabled></PROJECT_OPTIONS></root>");
  int changes = 0;
  options.SetOnChange([&](TProjectOptions&) { ++changes; });
  options.LoadFromXml(doc.Root());
  EXPECT_EQ(changes, 0);  // loads do not notify
  EXPECT_EQ(options.PrimaryProjectId(), "_0f3a9c2e_5b1d_4e7a_9c0b_1a2b3c4d5e6f_");
  EXPECT_EQ(options.Endianness(), 1);
  EXPECT_EQ(options.SystemId(), 2);
  EXPECT_FALSE(options.ProtocolEnabled());
  // The document has no address_width, so the default 4 stays.
  EXPECT_EQ(options.AddressWidth(), 4);

  options.SetBytesPerAddress(9);  // the setter does not clamp
  EXPECT_EQ(options.BytesPerAddress(), 9);
  // Setting the same value again does not notify, so the count of 1 comes from the first call
  // only.
  options.SetBytesPerAddress(9);
  EXPECT_EQ(changes, 1);
}

TEST(ProjectOptions, AssignCopiesEveryOptionOnce) {
  TProjectOptions source;
  TDoc doc(
      "<root><project_options><address_width>2</address_width><auto_load_debug_info>1"
      "</auto_load_debug_info><bytes_per_address>2</bytes_per_address><endianness>1</endianness>"
      "<live_update>1</live_update><system_id>3</system_id><primary_project_id>_p_"
      "</primary_project_id><protocol_enabled>0</protocol_enabled></project_options></root>");
  source.LoadFromXml(doc.Root());
  TProjectOptions target;
  int changes = 0;
  target.SetOnChange([&](TProjectOptions&) { ++changes; });
  // A whole assignment reports a single change; comparing the saved texts then checks that every
  // option was copied.
  target.Assign(source);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(SavedText([&](shared::TXmlNode& root) { target.SaveToXml(root); }),
            SavedText([&](shared::TXmlNode& root) { source.SaveToXml(root); }));
  // Assigning identical values reports nothing more.
  target.Assign(source);
  EXPECT_EQ(changes, 1);
}

TEST(TableOptions, DefaultsDesktopPartAndModeNames) {
  TTableOptions options;
  // By default the first 12 of the 14 columns are shown and all are enabled.
  for (int i = 0; i < TTableOptions::kColumnCount; ++i) {
    EXPECT_EQ(options.Columns(i), i < 12) << i;
    EXPECT_TRUE(options.Enabled(i)) << i;
  }
  EXPECT_EQ(options.Mode(), kEditModeEditAll);
  EXPECT_TRUE(options.Default());
  // Index 14 is one past the last column and throws.
  EXPECT_THROW((void)options.Columns(14), shared::InvalidArgument);

  // The plain part holds only the default flag; mode and the column flags go to the "_dsk" part.
  EXPECT_EQ(SavedText([&](shared::TXmlNode& root) { SaveWindowItemOptions(options, root); }),
            "<root>\n  <table_options>\n    <default>1</default>\n  </table_options>\n</root>\n");
  const std::string desktop =
      SavedText([&](shared::TXmlNode& root) { SaveWindowItemDesktopOptions(options, root); });
  std::string expected = "<root>\n  <table_options_dsk>\n    <mode>edit_all</mode>\n";
  // For each column, columnsN is written and then enabledN, so the two kinds of element
  // interleave.
  for (int i = 0; i < 14; ++i) {
    expected += "    <columns" + std::to_string(i) + ">" + (i < 12 ? "1" : "0") + "</columns" +
                std::to_string(i) + ">\n";
    expected += "    <enabled" + std::to_string(i) + ">1</enabled" + std::to_string(i) + ">\n";
  }
  expected += "  </table_options_dsk>\n</root>\n";
  EXPECT_EQ(desktop, expected);

  struct Case {
    const char* Text;
    std::uint8_t Mode;
  };
  // Mode names match exactly: "Edit_Value" and any unknown text both give 2. Each case starts from
  // mode 0, so a result of 2 shows the load wrote it.
  for (const Case c :
       {Case{"no_edit", 0}, Case{"edit_value", 1}, Case{"Edit_Value", 2}, Case{"anything", 2}}) {
    TTableOptions loaded;
    loaded.SetMode(0);
    TDoc doc(std::string("<root><table_options_dsk><mode>") + c.Text +
             "</mode><columns13>1</columns13></table_options_dsk></root>");
    LoadWindowItemDesktopOptions(loaded, doc.Root());
    EXPECT_EQ(loaded.Mode(), c.Mode) << c.Text;
    // Only columns13 is present in the document; it loads as true, while column 12 keeps its
    // default false.
    EXPECT_TRUE(loaded.Columns(13));
    EXPECT_FALSE(loaded.Columns(12));
  }
}

TEST(ChartOptions, DefaultPartRoundTripAndPackFormats) {
  TChartOptions options;
  EXPECT_EQ(SavedText([&](shared::TXmlNode& root) { SaveWindowItemOptions(options, root); }),
            "<root>\n"
            "  <chart_options>\n"
            "    <default>1</default>\n"
            "    <data_store>0</data_store>\n"
            "    <data_pack_format>lzo</data_pack_format>\n"
            "    <external_file>1</external_file>\n"
            "    <max_time_window>720</max_time_window>\n"
            "    <series_line_width>2</series_line_width>\n"
            "    <fast_chart>0</fast_chart>\n"
            "    <time_auto_maximum>1</time_auto_maximum>\n"
            "    <time_auto_minimum>1</time_auto_minimum>\n"
            "    <time_maximum>10</time_maximum>\n"
            "    <time_minimum>0</time_minimum>\n"
            "    <time_step>100</time_step>\n"
            "    <vert_auto_maximum>1</vert_auto_maximum>\n"
            "    <vert_auto_minimum>1</vert_auto_minimum>\n"
            "    <vert_maximum>100</vert_maximum>\n"
            "    <vert_minimum>0</vert_minimum>\n"
            "  </chart_options>\n"
            "</root>\n");
  // A chart keeps no settings in the "_dsk" part, so that element is written empty.
  EXPECT_EQ(SavedText([&](shared::TXmlNode& root) { SaveWindowItemDesktopOptions(options, root); }),
            "<root>\n  <chart_options_dsk></chart_options_dsk>\n</root>\n");

  options.SetDefault(false);
  options.SetDataPackFormat(kPackFormatZlib);
  options.SetTimeStep(0.25);
  options.SetVertMinimum(-12.5);
  options.SetMaxTimeWindow(60);
  TDoc doc(SavedText([&](shared::TXmlNode& root) { SaveWindowItemOptions(options, root); }));
  TChartOptions loaded;
  LoadWindowItemOptions(loaded, doc.Root());
  EXPECT_FALSE(loaded.Default());
  EXPECT_EQ(loaded.DataPackFormat(), kPackFormatZlib);
  EXPECT_DOUBLE_EQ(loaded.TimeStep(), 0.25);
  EXPECT_DOUBLE_EQ(loaded.VertMinimum(), -12.5);
  EXPECT_EQ(loaded.MaxTimeWindow(), 60);

  // Pack format names match exactly, so "LZO" gives none. "1,5" loads as 1.5, so a comma is read
  // as a decimal point, and the missing max_time_window keeps 720.
  for (const auto& [text, format] :
       {std::pair{"LZO", kPackFormatNone}, std::pair{"zlib", kPackFormatZlib},
        std::pair{"none", kPackFormatNone}}) {
    TDoc formatDoc(std::string("<root><chart_options><data_pack_format>") + text +
                   "</data_pack_format><time_step>1,5</time_step></chart_options></root>");
    TChartOptions chart;
    LoadWindowItemOptions(chart, formatDoc.Root());
    EXPECT_EQ(chart.DataPackFormat(), format) << text;
    EXPECT_DOUBLE_EQ(chart.TimeStep(), 1.5);
    EXPECT_EQ(chart.MaxTimeWindow(), 720);
  }
}

TEST(ChartOptions, FloatSettersTreatNaNAsAChange) {
  TChartOptions options;
  int changes = 0;
  options.SetOnChange([&](TWindowItemOptions&) { ++changes; });
  // 10.0 equals the default, so there is no change.
  options.SetTimeMaximum(10.0);
  EXPECT_EQ(changes, 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN never compares equal, even to itself, so each of the two NaN assignments notifies.
  options.SetTimeMaximum(nan);
  options.SetTimeMaximum(nan);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(std::isnan(options.TimeMaximum()));
}

TEST(WindowItemOptions, AssignOnlyFromItsOwnClass) {
  TScriptEditorOptions script;
  TScriptEditorOptions other;
  other.SetFontName("Mono");
  other.SetFontSize(12);
  other.SetBlockIndent(2);
  other.SetDefault(false);
  int changes = 0;
  script.SetOnChange([&](TWindowItemOptions&) { ++changes; });
  script.Assign(other);
  EXPECT_EQ(script.FontName(), "Mono");
  EXPECT_EQ(script.FontSize(), 12);
  EXPECT_EQ(script.BlockIndent(), 2);
  EXPECT_FALSE(script.Default());
  EXPECT_EQ(changes, 1);

  TDesktopOptions desktop;
  desktop.SetGridResolution(16);
  TScriptEditorOptions untouched;
  // Assign from a different options class copies nothing; the defaults stay.
  untouched.Assign(desktop);
  EXPECT_EQ(untouched.FontName(), "Courier New");
  EXPECT_TRUE(untouched.Default());

  TTerminalOptions terminal;
  terminal.SetLimitConversations(true);
  terminal.SetConversationLimit(50);
  TTerminalOptions source;
  source.SetShowEcho(false);
  source.SetShowHexView(false);
  // Terminal assignment copies the echo and hex-view flags but leaves the conversation-limit
  // settings untouched, so 50 remains.
  terminal.Assign(source);
  EXPECT_FALSE(terminal.ShowEcho());
  EXPECT_FALSE(terminal.ShowHexView());
  EXPECT_TRUE(terminal.LimitConversations());
  EXPECT_EQ(terminal.ConversationLimit(), 50);

  TTableOptions table;
  TTableOptions tableSource;
  tableSource.SetMode(kEditModeNoEdit);
  tableSource.SetColumns(3, false);
  tableSource.SetEnabled(13, false);
  // Table assignment copies the mode and every column's visible and enabled flags.
  table.Assign(tableSource);
  EXPECT_EQ(table.Mode(), kEditModeNoEdit);
  EXPECT_FALSE(table.Columns(3));
  EXPECT_FALSE(table.Enabled(13));

  TChartOptions chart;
  TChartOptions chartSource;
  chartSource.SetFastChart(true);
  chartSource.SetVertMaximum(5.0);
  chart.Assign(chartSource);
  EXPECT_TRUE(chart.FastChart());
  EXPECT_DOUBLE_EQ(chart.VertMaximum(), 5.0);
}

// Both parts of a new record of each kind, as the settings document holds them.
TEST(WindowItemOptions, DefaultPartsGolden) {
  const TDesktopOptions desktop;
  const TScriptEditorOptions script;
  const TTerminalOptions terminal;
  struct Case {
    const TWindowItemOptions* Options;
    const char* Text;
  };
  // Desktop and script records keep only the default flag in the plain part. The terminal record
  // keeps its conversation settings and echo flag there, and only the hex-view flag goes in
  // "_dsk".
  const Case cases[] = {
      {&desktop,
       "<root>\n"
       "  <desktop_options>\n    <default>1</default>\n  </desktop_options>\n"
       "  <desktop_options_dsk>\n"
       "    <show_grid>1</show_grid>\n"
       "    <snap_grid>1</snap_grid>\n"
       "    <grid_resolution>8</grid_resolution>\n"
       "    <compact_palette>1</compact_palette>\n"
       "  </desktop_options_dsk>\n"
       "</root>\n"},
      {&script,
       "<root>\n"
       "  <script_options>\n    <default>1</default>\n  </script_options>\n"
       "  <script_options_dsk>\n"
       "    <font_name>Courier New</font_name>\n"
       "    <font_size>10</font_size>\n"
       "    <block_indent>4</block_indent>\n"
       "  </script_options_dsk>\n"
       "</root>\n"},
      {&terminal,
       "<root>\n"
       "  <terminal_options>\n"
       "    <default>1</default>\n"
       "    <limit_conversations>0</limit_conversations>\n"
       "    <conversation_limit>500</conversation_limit>\n"
       "    <show_echo>1</show_echo>\n"
       "  </terminal_options>\n"
       "  <terminal_options_dsk>\n    <show_hex_view>1</show_hex_view>\n"
       "  </terminal_options_dsk>\n"
       "</root>\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SavedText([&](shared::TXmlNode& root) {
                SaveWindowItemOptions(*c.Options, root);
                SaveWindowItemDesktopOptions(*c.Options, root);
              }),
              c.Text);
  }
}

TEST(WindowItemOptions, DesktopAndTerminalPartsRoundTrip) {
  TDesktopOptions desktop;
  desktop.SetShowGrid(false);
  desktop.SetGridResolution(3);
  TScriptEditorOptions script;
  // The ampersand checks that the font name is escaped on save and restored on load.
  script.SetFontName("Fira & Co");
  TTerminalOptions terminal;
  terminal.SetShowHexView(false);
  terminal.SetConversationLimit(20);
  // All three records are written into one document; on load, each finds its own elements by name.
  const std::string text = SavedText([&](shared::TXmlNode& root) {
    for (const TWindowItemOptions* options : {static_cast<const TWindowItemOptions*>(&desktop),
                                              static_cast<const TWindowItemOptions*>(&script),
                                              static_cast<const TWindowItemOptions*>(&terminal)}) {
      SaveWindowItemOptions(*options, root);
      SaveWindowItemDesktopOptions(*options, root);
    }
  });
  EXPECT_NE(text.find("  <terminal_options>\n    <default>1</default>\n"
                      "    <limit_conversations>0</limit_conversations>\n"
                      "    <conversation_limit>20</conversation_limit>\n"
                      "    <show_echo>1</show_echo>\n  </terminal_options>\n"
                      "  <terminal_options_dsk>\n    <show_hex_view>0</show_hex_view>\n"),
            std::string::npos)
      << text;
  TDoc doc(text);
  TDesktopOptions desktop2;
  TScriptEditorOptions script2;
  TTerminalOptions terminal2;
  for (TWindowItemOptions* options :
       {static_cast<TWindowItemOptions*>(&desktop2), static_cast<TWindowItemOptions*>(&script2),
        static_cast<TWindowItemOptions*>(&terminal2)}) {
    LoadWindowItemOptions(*options, doc.Root());
    LoadWindowItemDesktopOptions(*options, doc.Root());
  }
  EXPECT_FALSE(desktop2.ShowGrid());
  EXPECT_EQ(desktop2.GridResolution(), 3);
  // CompactPalette was never changed, so its default true must survive the round trip.
  EXPECT_TRUE(desktop2.CompactPalette());
  EXPECT_EQ(script2.FontName(), "Fira & Co");
  EXPECT_FALSE(terminal2.ShowHexView());
  EXPECT_EQ(terminal2.ConversationLimit(), 20);
}

}  // namespace
}  // namespace surpio::runtime
