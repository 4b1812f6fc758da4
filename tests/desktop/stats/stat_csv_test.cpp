// The statistics CSV files as plain data: what the builders write and what
// the parsers take back.

#include "desktop/stats/stat_csv.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shared/base/date_time.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk::test {
namespace {

using namespace StatCsv;
using shared::DateToDays;

// Splits at '\n' and drops the separators. A trailing newline adds no empty last entry, but blank
// lines inside the text are kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  // Each cell that SplitCells yields is copied into an owned std::string.
  for (const auto cell : SplitCells(line)) cells.emplace_back(cell);
  return cells;
}

// Writes a day number as d.m.yyyy without leading zeros, for example 5.3.2024, which is the form
// the files use.
std::string Date(std::int64_t day) {
  std::int64_t y = 0;
  int m = 0, d = 0;
  shared::DaysToDate(day, y, m, d);
  return shared::PascalFormat("%d.%d.%d", d, m, y);
}

// The device's statistics as raw hundredths, shown as a runtime item with
// multiplier 0.01 and two digits shows them.
struct TDevice {
  std::array<std::array<TEnergyValues, kGroups>, kStoredDays> Week{};
  std::array<std::array<std::int64_t, kOutputs>, kStoredDays> Outputs{};
  std::array<std::int64_t, kStoredDays> Inputs{};
  std::array<TEnergyValues, kMonthDays> Month{};
  std::array<TEnergyValues, kYearMonths> Year{};
  std::string Point = ".";

  // Formats raw hundredths with two decimals and then swaps the dot for Point: 1234 gives "12.34",
  // or "12,34" when Point is ",".
  [[nodiscard]] std::string Text(std::int64_t raw) const {
    std::string text = shared::PascalFormat("%.2f", static_cast<double>(raw) / 100.0);
    const auto dot = text.find('.');
    return text.replace(dot, 1, Point);
  }
  [[nodiscard]] TEnergyTexts Texts(const TEnergyValues& v) const {
    // The raw production and surplus are passed along as well; the builder derives
    // self-consumption from them (see the 100.00 and 0.00 checks below).
    return {Text(v.Prod), Text(v.Surplus), Text(v.ConsHT), Text(v.ConsLT), v.Prod, v.Surplus};
  }
  [[nodiscard]] THeaderTexts Header() const {
    return {"date",
            {"Produced", "Surplus", "Self cons.", "Cons. HT", "Cons. LT"},
            {"L1", "L2", "L3", "L1+L2+L3"},
            "Estimated values only!"};
  }
  // The output captions run "SSR 1:" upwards and the input caption is "FB:". These 13 cells plus
  // the date and 20 group cells make the 34-cell header.
  [[nodiscard]] TMonthFile MonthFile() const {
    TMonthFile file;
    file.Header = Header();
    for (int o = 0; o < kOutputs; ++o)
      file.OutputCaptions[o] = shared::PascalFormat("SSR %d:", o + 1);
    file.InputCaption = "FB:";
    for (int d = 0; d < kStoredDays; ++d) {
      for (int g = 0; g < kGroups; ++g) file.StoredDays[d].Groups[g] = Texts(Week[d][g]);
      for (int o = 0; o < kOutputs; ++o) file.StoredDays[d].Outputs[o] = Text(Outputs[d][o]);
      file.StoredDays[d].Input = Text(Inputs[d]);
    }
    for (int m = 0; m < kMonthDays; ++m) file.MonthDays[m] = Texts(Month[m]);
    return file;
  }
  [[nodiscard]] TYearFile YearFile() const {
    TYearFile file;
    file.Header = Header();
    for (int l = 0; l < kYearMonths; ++l) file.Months[l] = Texts(Year[l]);
    return file;
  }
  // What the page stores of an accepted month line.
  void Store(const TMonthRow& row) {
    // Only stored days keep their groups, outputs and input, while every accepted line sets its
    // month entry.
    if (row.Day < kStoredDays) {
      Week[row.Day] = row.Groups;
      Outputs[row.Day] = row.Outputs;
      Inputs[row.Day] = row.Input;
    }
    Month[row.Day] = row.Month;
  }
  // Distinct values everywhere, production above surplus on some days.
  void Fill() {
    std::int64_t n = 1;
    auto next = [&n] { return (n++ * 7919) % 100000; };
    for (auto& day : Week)
      for (auto& g : day) g = {next(), next(), next(), next()};
    for (auto& day : Outputs)
      for (auto& o : day) o = next();
    for (auto& i : Inputs) i = next();
    for (auto& m : Month) m = {next(), next(), next(), next()};
    for (auto& m : Year) m = {next(), next(), next(), next()};
  }
};

const std::int64_t kToday = DateToDays(2024, 3, 5);

TEST(StatCsvBuild, MonthFileLaysOutHeaderDaysAndNote) {
  TDevice device;
  device.Fill();
  // Self-consumption is production minus surplus: 12345 − 2345 = 10000, shown as "100.00". In the
  // next row 100 − 250 is negative and is written as "0.00".
  device.Week[2][3] = {12345, 2345, 1, 2};  // self cons. 100.00
  device.Week[3][3] = {100, 250, 1, 2};     // never below 0
  // The file has a header, then kMonthDays rows, then the note line.
  const auto lines = Lines(BuildMonthFile(device.MonthFile(), kToday, "."));
  ASSERT_EQ(lines.size(), 1U + kMonthDays + 1U);
  const auto header = Cells(lines[0]);
  ASSERT_EQ(header.size(), 34U);
  EXPECT_EQ(header[0], "date");
  EXPECT_EQ(header[1], "Produced (L1)");
  EXPECT_EQ(header[20], "Cons. LT (L1+L2+L3)");
  EXPECT_EQ(header[21], "SSR 1:");
  EXPECT_EQ(header[33], "FB:");
  for (int r = 0; r < kMonthDays; ++r) {
    const auto cells = Cells(lines[1 + r]);
    // Row r is the day r + 1 before today. Stored days carry all 34 cells. Older days carry 21
    // cells: their phase columns are zero, and from cell 16 on they carry the sum group's month
    // values.
    ASSERT_EQ(cells.size(), r < kStoredDays ? 34U : 21U) << r;
    EXPECT_EQ(cells[0], Date(kToday - r - 1)) << r;
    if (r >= kStoredDays) {
      EXPECT_EQ(cells[15], "0.00");
      EXPECT_EQ(cells[16], device.Text(device.Month[r].Prod));
    }
  }
  EXPECT_EQ(Cells(lines[3])[18], "100.00");
  EXPECT_EQ(Cells(lines[4])[18], "0.00");
  // The last cell of a stored-day row is the input value.
  EXPECT_EQ(Cells(lines[1]).back(), device.Text(device.Inputs[0]));
  EXPECT_EQ(lines[1 + kMonthDays], "Estimated values only!;");
  // Every cell is closed by ";".
  EXPECT_EQ(lines[1].back(), ';');
  // No ";;" means no empty cell appears inside a stored-day row.
  EXPECT_EQ(lines[1].find(";;"), std::string::npos);
}

TEST(StatCsvBuild, YearRowsGoBackMonthByMonthAcrossTheYear) {
  TDevice device;
  device.Fill();
  struct TCase {
    std::int64_t Today;
    const char* First;
    const char* Last;
  };
  // Row 0 is the month of the day before today, and each later row goes back one month. On
  // 1.3.2024 row 0 is February, and on 1.1.2024 rows cross back into 2023.
  for (const TCase& c : {TCase{DateToDays(2024, 3, 5), "1.3.2024", "1.4.2023"},
                         TCase{DateToDays(2024, 3, 1), "1.2.2024", "1.3.2023"},
                         TCase{DateToDays(2024, 1, 1), "1.12.2023", "1.1.2023"}}) {
    const auto lines = Lines(BuildYearFile(device.YearFile(), c.Today, "."));
    // The year file has a header, 12 month rows and the note. Each row has the date plus the sum
    // group's five kinds.
    ASSERT_EQ(lines.size(), 14U);
    EXPECT_EQ(Cells(lines[0]).size(), 6U);
    EXPECT_EQ(Cells(lines[0])[5], "Cons. LT (L1+L2+L3)");
    EXPECT_EQ(Cells(lines[1])[0], c.First);
    EXPECT_EQ(Cells(lines[12])[0], c.Last);
    for (int l = 0; l < kYearMonths; ++l) {
      const auto cells = Cells(lines[1 + l]);
      ASSERT_EQ(cells.size(), 6U);
      EXPECT_EQ(cells[0], Date(YearRowDate(c.Today, l)));
      EXPECT_EQ(cells[1], device.Text(device.Year[l].Prod));
    }
    EXPECT_EQ(lines[13], "Estimated values only!;");
  }
}

TEST(StatCsvBuild, ChartRowsRunOldestFirstFromTheSlotAfterTheNewest) {
  TChartFile file;
  file.DateCaption = "date";
  for (int s = 0; s < kChartSlots; ++s) file.SlotNames[s] = shared::PascalFormat("S%d", s);
  file.Date = DateToDays(2024, 3, 5);
  file.StampSeconds = 1 * 3600 + 2 * 60 + 3;  // 01:02:03
  file.StepSeconds = 60;
  file.DataPtr = 10;
  file.Temperature[1] = true;
  for (int s = 0; s < kChartSlots; ++s)
    for (int i = 0; i < kRingSize; ++i) file.Rings[s][i] = i * 10 + s;
  // 143 steps of 60 s make 2 h 23 min before 01:02:03. The first row reads element DataPtr + 3 =
  // 13, and the last row reads element DataPtr = 10, which gives 100 / 100 = "1.00". Slot 1 is
  // flagged as a temperature, so it is written in tenths.
  const auto lines = Lines(BuildChartFile(file, "."));
  ASSERT_EQ(lines.size(), 145U);
  EXPECT_EQ(lines[0], "date;S0;S1;S2;S3;S4;S5;S6;");
  // 143 minutes before 01:02:03 is the evening before.
  auto first = Cells(lines[1]);
  ASSERT_EQ(first.size(), 8U);
  EXPECT_EQ(first[0], "4.3.2024 22:39:03");
  EXPECT_EQ(first[1], "1.30");  // ring element 13 = 10 + 3, power: 130 / 100
  EXPECT_EQ(first[2], "13.1");  // temperature: 131 / 10
  const auto last = Cells(lines[144]);
  EXPECT_EQ(last[0], "5.3.2024 01:02:03");
  EXPECT_EQ(last[1], "1.00");
  // The ring wraps: pointer 0 starts at element 3 and ends at element 0.
  file.DataPtr = 0;
  file.StepSeconds = 1;
  const auto wrapped = Lines(BuildChartFile(file, ","));
  // With 1 s steps the first row is 143 s before 01:02:03, that is 00:59:40. Element 3 holds 30,
  // which gives "0,30" with the comma separator.
  EXPECT_EQ(Cells(wrapped[1])[0], "5.3.2024 00:59:40");
  EXPECT_EQ(Cells(wrapped[1])[1], "0,30");
  EXPECT_EQ(Cells(wrapped[143])[1], "14,50");  // element 145
  EXPECT_EQ(Cells(wrapped[144])[1], "0,00");
}

// A ";" inside a text becomes ",", and a line break becomes a space ("\r\n" becomes two spaces).
// The header therefore keeps 34 cells and the file keeps 33 lines.
TEST(StatCsvBuild, TextsCannotShiftColumns) {
  TDevice device;
  auto file = device.MonthFile();
  file.OutputCaptions[0] = "Boiler;cellar";
  file.Header.KindNames[0] = "Pro\nduced";
  file.Header.Note = "a;b\r\nc";
  const auto lines = Lines(BuildMonthFile(file, kToday, "."));
  ASSERT_EQ(lines.size(), 33U);
  const auto header = Cells(lines[0]);
  ASSERT_EQ(header.size(), 34U);
  EXPECT_EQ(header[21], "Boiler,cellar");
  EXPECT_EQ(header[1], "Pro duced (L1)");
  EXPECT_EQ(lines[32], "a,b  c;");
}

TEST(StatCsvRoundTrip, MonthExportImportExportIsIdentical) {
  // For both separators, every exported line is parsed into a fresh device and the device is
  // exported again. Exactly kMonthDays lines are accepted, because the header and the note are
  // refused.
  for (const char* point : {".", ","}) {
    TDevice device;
    device.Point = point;
    device.Fill();
    const std::string exported = BuildMonthFile(device.MonthFile(), kToday, point);
    TDevice back;
    back.Point = point;
    int accepted = 0;
    for (const auto& line : Lines(exported)) {
      if (const auto row = ParseMonthLine(line, kToday)) {
        back.Store(*row);
        ++accepted;
      }
    }
    EXPECT_EQ(accepted, kMonthDays);
    EXPECT_EQ(BuildMonthFile(back.MonthFile(), kToday, point), exported) << point;
    EXPECT_EQ(back.Outputs, device.Outputs);
  }
}

TEST(StatCsvRoundTrip, CommaFileDiffersOnlyInTheSeparator) {
  TDevice dot;
  dot.Fill();
  // A copy with the same values that differs only in its decimal separator.
  TDevice comma = dot;
  comma.Point = ",";
  std::string expected = BuildMonthFile(dot.MonthFile(), kToday, ".");
  const std::string got = BuildMonthFile(comma.MonthFile(), kToday, ",");
  // Dates keep their dots; every number's dot became a comma.
  ASSERT_EQ(got.size(), expected.size());
  // Both files have the same length, and every byte that differs is a number's dot turned into a
  // comma.
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != expected[i]) {
      EXPECT_TRUE(expected[i] == '.' && got[i] == ',') << i;
    }
  }
  const auto dotLines = Lines(expected);
  const auto commaLines = Lines(got);
  // The two files parse to the same values line by line.
  for (std::size_t i = 0; i < dotLines.size(); ++i) {
    const auto a = ParseMonthLine(dotLines[i], kToday);
    const auto b = ParseMonthLine(commaLines[i], kToday);
    ASSERT_EQ(a.has_value(), b.has_value()) << i;
    if (a) {
      EXPECT_EQ(a->Groups, b->Groups);
      EXPECT_EQ(a->Month, b->Month);
    }
  }
}

TEST(StatCsvRoundTrip, YearRowsReturnToTheirIndexOnEveryDayOfTwoYears) {
  TDevice device;
  device.Fill();
  const TYearFile file = device.YearFile();
  // On every day of two years, including 29.2.2024, each year row parses back to its own index and
  // values. The header and the note parse to nothing.
  for (std::int64_t today = DateToDays(2023, 1, 1); today <= DateToDays(2024, 12, 31); ++today) {
    const auto lines = Lines(BuildYearFile(file, today, "."));
    for (int l = 0; l < kYearMonths; ++l) {
      const auto row = ParseYearLine(lines[1 + l], today);
      ASSERT_TRUE(row.has_value()) << Date(today) << " row " << l;
      ASSERT_EQ(row->Month, l) << Date(today);
      ASSERT_EQ(row->Values, device.Year[l]) << Date(today);
    }
    ASSERT_FALSE(ParseYearLine(lines[0], today));
    ASSERT_FALSE(ParseYearLine(lines[13], today));
  }
}

// The export's headers give the counts an import of the other kind refuses,
// also with an empty date caption; a line opening with a date is no header.
TEST(StatCsvImport, HeaderCellCounts) {
  TDevice device;
  TMonthFile month = device.MonthFile();
  TYearFile year = device.YearFile();
  const auto first = [](const std::string& file) { return file.substr(0, file.find('\n')); };
  // An export header counts as many cells as the importer expects, even when the date caption is
  // empty.
  EXPECT_EQ(HeaderCellCount(first(BuildMonthFile(month, kToday, "."))), kMonthHeaderCells);
  EXPECT_EQ(HeaderCellCount(first(BuildYearFile(year, kToday, "."))), kYearCells);
  month.Header.DateCaption.clear();
  year.Header.DateCaption.clear();
  EXPECT_EQ(HeaderCellCount(first(BuildMonthFile(month, kToday, "."))), kMonthHeaderCells);
  EXPECT_EQ(HeaderCellCount(first(BuildYearFile(year, kToday, "."))), kYearCells);
  struct TCase {
    const char* Line;
    std::optional<int> Cells;
  };
  // A final cell that holds only whitespace or a CR is not counted, but an unterminated last cell
  // is. A line that starts with a date is not a header, and empty or separator-only lines give
  // nothing.
  for (const TCase& c : {TCase{"date;x;", 2}, TCase{"date;x;y", 3}, TCase{"date;x; \r", 2},
                         TCase{"1.2.2024;1;2;0;3;4;", std::nullopt}, TCase{"", std::nullopt},
                         TCase{";;", std::nullopt}}) {
    EXPECT_EQ(HeaderCellCount(c.Line), c.Cells) << c.Line;
  }
}

TEST(StatCsvImport, MonthLines) {
  const std::string sum = "1.00;2.00;0.00;3.00;4.00;";
  const TEnergyValues sumValues{100, 200, 300, 400};
  const std::string zeros15 = "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;";
  struct TCase {
    const char* Name;
    std::string Line;
    int Day;  // -1: skipped
    TEnergyValues Phase0, Sum, Month;
  };
  const TEnergyValues none{};
  for (const TCase& c : {
           // Today and days more than 31 days back are skipped. A line needs five numbers after
           // the date, and empty cells are dropped before counting. With five numbers they fill
           // the sum group and the month; with twenty, the first five fill phase 0 and the last
           // five fill the sum group.
           TCase{"running day", Date(kToday) + ";" + sum, -1, none, none, none},
           TCase{"32 days back", Date(kToday - 32) + ";" + sum, -1, none, none, none},
           TCase{"31 days back", Date(kToday - 31) + ";" + sum, 30, none, none, sumValues},
           TCase{"stored day, sum only", Date(kToday - 1) + ";" + sum, 0, none, sumValues,
                 sumValues},
           TCase{"20 cells", Date(kToday - 7) + ";" + sum + zeros15.substr(0, 28), 6, none,
                 sumValues, sumValues},
           TCase{"5 cells", Date(kToday - 2) + ";1;2;0;3;", -1, none, none, none},
           TCase{"empty cells dropped", Date(kToday - 2) + ";;1;;2;0;3;4;;", 1, none, sumValues,
                 sumValues},
           TCase{"all groups",
                 Date(kToday - 3) + ";" + sum + zeros15.substr(0, 20) + "5;6;0;7;8;",
                 2,
                 sumValues,
                 {500, 600, 700, 800},
                 {500, 600, 700, 800}},
           TCase{"month day", Date(kToday - 9) + ";" + zeros15 + sum, 8, none, none, sumValues},
           TCase{"comma decimals",
                 Date(kToday - 9) + ";1,005;2,004;x;3;-4,5;",
                 8,
                 none,
                 none,
                 {101, 200, 300, -450}},
           TCase{"number missing", Date(kToday - 9) + ";1;two;0;3;4;", -1, none, none, none},
           TCase{"no date", "date;" + sum, -1, none, none, none},
           TCase{"31.2.", "31.2.2024;" + sum, -1, none, none, none},
           TCase{"blank line", "", -1, none, none, none},
       }) {
    const auto row = ParseMonthLine(c.Line, kToday);
    if (c.Day < 0) {
      EXPECT_FALSE(row.has_value()) << c.Name;
      continue;
    }
    ASSERT_TRUE(row.has_value()) << c.Name;
    EXPECT_EQ(row->Day, c.Day) << c.Name;
    if (c.Day < kStoredDays) {
      EXPECT_EQ(row->Groups[0], c.Phase0) << c.Name;
      EXPECT_EQ(row->Groups[kSumGroup], c.Sum) << c.Name;
    }
    EXPECT_EQ(row->Month, c.Month) << c.Name;
  }
}

TEST(StatCsvImport, StoredDayOutputsComeOnlyFromAFullLine) {
  // The date, 20 group cells and 12 outputs make 33 cells, which leaves outputs and input at 0. A
  // 34th cell adds the input, and then 0.5 becomes 50, 11.5 becomes 1150 and 9.99 becomes 999.
  std::string line = Date(kToday - 1) + ";";
  for (int i = 1; i < 21; ++i) line += "1;";
  for (int o = 0; o < kOutputs; ++o) line += shared::PascalFormat("%d.5;", o);
  auto row = ParseMonthLine(line, kToday);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->Outputs[0], 0) << "33 cells leave outputs and input at 0";
  line += "9.99;";
  row = ParseMonthLine(line, kToday);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->Outputs[0], 50);
  EXPECT_EQ(row->Outputs[11], 1150);
  EXPECT_EQ(row->Input, 999);
}

TEST(StatCsvImport, YearLines) {
  const std::string values = ";1;2;0;3;4;";
  struct TCase {
    const char* Name;
    std::int64_t Date;
    int Month;  // -1: skipped
  };
  // Today 5.3.2024: row 0 is March 2024 (the month of the day before).
  for (const TCase& c : {
           // Dates up to 25.3.2024 (today + 20) still map to row 0, but 5.4.2024 (today + 31) is
           // refused. Row 11 starts at 1.4.2023, so 31.3.2023 is too old.
           TCase{"this month", DateToDays(2024, 3, 1), 0},
           TCase{"20 days after today", kToday + 20, 0},
           TCase{"31 days after today", kToday + 31, -1},
           TCase{"a month back", DateToDays(2024, 2, 29), 1},
           TCase{"11 months back", DateToDays(2023, 4, 1), 11},
           TCase{"12 months back", DateToDays(2023, 3, 31), -1},
           TCase{"13 months back", DateToDays(2023, 2, 1), -1},
       }) {
    const auto row = ParseYearLine(Date(c.Date) + values, kToday);
    if (c.Month < 0) {
      EXPECT_FALSE(row.has_value()) << c.Name;
      continue;
    }
    ASSERT_TRUE(row.has_value()) << c.Name;
    EXPECT_EQ(row->Month, c.Month) << c.Name;
    EXPECT_EQ(row->Values, (TEnergyValues{100, 200, 300, 400})) << c.Name;
  }
  EXPECT_FALSE(ParseYearLine("1.3.2024;1;2;0;3;", kToday)) << "5 cells";
}

TEST(StatCsvImport, NumbersAndDates) {
  struct TNumber {
    const char* Cell;
    std::optional<std::int64_t> Hundredths;
  };
  // Numbers round half away from zero: 12,345 → 1235 and -0.005 → -1. Spaces are trimmed, and a
  // leading or trailing dot is allowed. Two dots, an exponent, a lone minus sign and an
  // out-of-range value are refused.
  for (const TNumber& c :
       {TNumber{"12.34", 1234}, TNumber{"12,345", 1235}, TNumber{"-0.005", -1}, TNumber{" 7 ", 700},
        TNumber{".5", 50}, TNumber{"3.", 300}, TNumber{"1.2.3", std::nullopt},
        TNumber{"1e3", std::nullopt}, TNumber{"-", std::nullopt},
        TNumber{"99999999999999999999", std::nullopt}})
    EXPECT_EQ(ParseHundredths(c.Cell), c.Hundredths) << c.Cell;
  struct TDate {
    const char* Cell;
    std::optional<std::int64_t> Day;
  };
  // A date may have leading zeros. An invalid calendar date, a two-digit year, a time suffix and
  // slashes are refused.
  for (const TDate& c :
       {TDate{"5.3.2024", DateToDays(2024, 3, 5)}, TDate{"05.03.2024", DateToDays(2024, 3, 5)},
        TDate{"29.2.2023", std::nullopt}, TDate{"1.13.2024", std::nullopt},
        TDate{"1.1.24", std::nullopt}, TDate{"1.1.2024 10:00:00", std::nullopt},
        TDate{"1/1/2024", std::nullopt}})
    EXPECT_EQ(ParseDate(c.Cell), c.Day) << c.Cell;
}

}  // namespace
}  // namespace surpio::desk::test
