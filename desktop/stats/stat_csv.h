#pragma once
// The statistics CSV files as plain data: the month, year and real-time chart
// files built from texts and raw values, and the month and year lines read
// back into raw values. No Qt and no items: the page fills these structures
// from its items and stores what the parsers return.
//
// File form: every cell, the last one too, is followed by ";"; no quoting;
// "\n" ends each line. Dates are "d.M.yyyy", times "hh:mm:ss". Days are day
// numbers of shared/base/date_time.h (0 = 1899-12-30). Statistics values are
// raw hundredths of a kWh, as the device keeps them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace surpio::desk::StatCsv {

inline constexpr int kKinds = 5;   // Produced, Surplus, Self cons., Cons. HT, Cons. LT
inline constexpr int kGroups = 4;  // L1, L2, L3, their sum
inline constexpr int kSumGroup = 3;
inline constexpr int kOutputs = 12;
inline constexpr int kStoredDays = 7;
inline constexpr int kMonthDays = 31;
inline constexpr int kYearMonths = 12;
inline constexpr int kChartSlots = 7;
inline constexpr int kRingSize = 146;
inline constexpr int kChartRows = 144;

// Cells of a month file's stored-day row and of its other rows.
inline constexpr int kStoredDayCells = 1 + kGroups * kKinds + kOutputs + 1;  // 34
inline constexpr int kMonthDayCells = 1 + kGroups * kKinds;                  // 21
// Cells of a month file's header and of a year file's header and rows.
inline constexpr int kMonthHeaderCells = kStoredDayCells;  // 34
inline constexpr int kYearCells = 1 + kKinds;              // 6

// One day's or month's four energies as the items show them (Text) and as
// they hold them (raw hundredths; only production and surplus are needed,
// for the self-consumption cell).
struct TEnergyTexts {
  std::string Prod, Surplus, ConsHT, ConsLT;
  std::int64_t ProdRaw = 0;
  std::int64_t SurplusRaw = 0;
};

// The texts every file's header and trailer take from the page.
struct THeaderTexts {
  std::string DateCaption;                      // "date"
  std::array<std::string, kKinds> KindNames;    // in the cells' order
  std::array<std::string, kGroups> GroupNames;  // "L1" .. "L1+L2+L3"
  std::string Note;                             // the trailer
};

struct TStoredDayTexts {
  std::array<TEnergyTexts, kGroups> Groups;
  std::array<std::string, kOutputs> Outputs;
  std::string Input;
};

struct TMonthFile {
  THeaderTexts Header;
  std::array<std::string, kOutputs> OutputCaptions;
  std::string InputCaption;
  std::array<TStoredDayTexts, kStoredDays> StoredDays;  // day r = today - (r + 1)
  std::array<TEnergyTexts, kMonthDays> MonthDays;       // the same day numbering
};

struct TYearFile {
  THeaderTexts Header;
  std::array<TEnergyTexts, kYearMonths> Months;  // month l back from today - 1
};

struct TChartFile {
  std::string DateCaption;
  std::array<std::string, kChartSlots> SlotNames;
  std::int64_t Date = 0;     // the device's date of the newest sample
  int StampSeconds = 0;      // its time of day, 0 .. 86399
  int StepSeconds = 1;       // the chart period
  std::int64_t DataPtr = 0;  // ring position of the newest sample (wrapped into the ring)
  std::array<bool, kChartSlots> Temperature{};  // divisor 1: tenths of a degree
  std::array<std::array<std::int64_t, kRingSize>, kChartSlots> Rings{};
};

// The files' text. decimalPoint replaces "." in the numbers the page
// formats itself (the self-consumption and zero cells, the chart values);
// item texts stand as given. Texts put into cells have ";" replaced by ","
// and line breaks by a blank, so they cannot shift the columns.
[[nodiscard]] std::string BuildMonthFile(const TMonthFile& file, std::int64_t today,
                                         std::string_view decimalPoint);
[[nodiscard]] std::string BuildYearFile(const TYearFile& file, std::int64_t today,
                                        std::string_view decimalPoint);
[[nodiscard]] std::string BuildChartFile(const TChartFile& file, std::string_view decimalPoint);

// The first day of the month l months back from the month of today - 1: the
// date of the year file's row l and the place its import puts it back to.
[[nodiscard]] std::int64_t YearRowDate(std::int64_t today, int l);

// ---- Reading -------------------------------------------------------------

// The cells of a line cut at every ";", empty ones dropped (a trailing "\r"
// is part of no cell).
[[nodiscard]] std::vector<std::string_view> SplitCells(std::string_view line);
// The cells of a header line as the export writes it, empty ones counted
// (a translation may leave the date caption empty); nullopt for a line
// whose first cell is a date (no header) or an empty line. An import
// refuses a file whose header has the other kind's count.
[[nodiscard]] std::optional<int> HeaderCellCount(std::string_view line);
// "d.M.yyyy" (one or two digits for day and month, blanks around allowed):
// the day number of a real date; nullopt otherwise.
[[nodiscard]] std::optional<std::int64_t> ParseDate(std::string_view cell);
// A decimal number with "." or "," as separator, rounded half away from zero
// to hundredths: "12,345" gives 1235; nullopt for anything else.
[[nodiscard]] std::optional<std::int64_t> ParseHundredths(std::string_view cell);

struct TEnergyValues {
  std::int64_t Prod = 0, Surplus = 0, ConsHT = 0, ConsLT = 0;
  [[nodiscard]] bool operator==(const TEnergyValues&) const = default;
};

// What one accepted month line sets.
struct TMonthRow {
  int Day = 0;  // today - date - 1, 0 .. 30
  // Stored days (Day < 7) only: the four groups (the phase groups 0 when the
  // line holds the sum only), the outputs and the input (0 unless the line
  // holds them, as the export writes stored days).
  std::array<TEnergyValues, kGroups> Groups{};
  std::array<std::int64_t, kOutputs> Outputs{};
  std::int64_t Input = 0;
  TEnergyValues Month;  // the sum, for the month history
};

struct TYearRow {
  int Month = 0;  // 0 .. 11, as YearRowDate numbers them
  TEnergyValues Values;
};

// nullopt for a line to skip: first cell no date, date outside
// today - 31 .. today - 1, fewer than 6 cells, or a needed cell no number.
[[nodiscard]] std::optional<TMonthRow> ParseMonthLine(std::string_view line, std::int64_t today);
// nullopt for a line to skip: first cell no date, fewer than 6 cells, a
// needed cell no number, or a date no year row of today comes from (more
// than 11 months back, or a month after that of today - 1 and not within
// 30.4375 days after today; such a date counts as month 0).
[[nodiscard]] std::optional<TYearRow> ParseYearLine(std::string_view line, std::int64_t today);

}  // namespace surpio::desk::StatCsv
