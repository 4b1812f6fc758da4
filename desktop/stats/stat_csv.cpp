/*
 * Builds the statistics page's month, year and chart CSV texts and reads month and year lines back
 * into raw hundredths. Each Build function makes a fresh TLineWriter, which appends every cell
 * with its ";" into one string and turns day numbers and seconds into date texts; Take then hands
 * the text over. The reading side runs the other way: SplitCells cuts a line, ParseDate and
 * ParseHundredths check the cells, and ParseMonthLine or ParseYearLine places the date relative to
 * today, returning nullopt for a line to skip. Calls share no state.
 */
#include "desktop/stats/stat_csv.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/base/date_time.h"
#include "shared/text/pascal_format.h"

namespace surpio::desk::StatCsv {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// How far after today a year line may be dated and still count as month 0.
constexpr double kMonthDaysAverage = 30.4375;

// Rounds toward minus infinity, unlike "/", so a moment before day 0 lands on the day before:
// FloorDiv(-1, 86400) is -1 where -1 / 86400 is 0, and FloorDiv(-1, 12) is -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A text from the device or a language file as one cell.
std::string CellText(std::string_view text) {
  // A ";" would split the text into two cells and a line break would end the row early, so "a;b"
  // is written as "a,b".
  std::string out(text);
  for (char& c : out) {
    if (c == ';')
      c = ',';
    else if (c == '\n' || c == '\r')
      c = ' ';
  }
  return out;
}

class TLineWriter {
 public:
  explicit TLineWriter(std::string_view decimalPoint) : FDecimalPoint(decimalPoint) {}

  void Text(std::string_view text) {
    FOut += CellText(text);
    FOut += ';';
  }
  // A number the page formats itself: "%.2f" or "%.1f" with the locale's
  // separator.
  void Number(std::string_view format, double value) {
    // Only the first "." is swapped, so with decimalPoint "," a text such as "12.50" becomes
    // "12,50"; a text with no "." is appended as it is.
    const std::string text = shared::PascalFormat(format, value);
    const auto dot = text.find('.');
    if (dot == std::string::npos) {
      FOut += text;
    } else {
      FOut.append(text, 0, dot);
      FOut += FDecimalPoint;
      FOut.append(text, dot + 1);
    }
    FOut += ';';
  }
  void Date(std::int64_t day) {
    std::int64_t year = 0;
    int month = 0, dayOfMonth = 0;
    shared::DaysToDate(day, year, month, dayOfMonth);
    // Day and month are written without leading zeros, the form ParseDate reads back.
    FOut += shared::PascalFormat("%d.%d.%d;", dayOfMonth, month, year);
  }
  void DateTime(std::int64_t seconds) {
    // Floor division keeps the time of day within 0 .. 86399 even for negative seconds; 90061
    // seconds gives day 1 and 3661 seconds, written as 01:01:01.
    const std::int64_t day = FloorDiv(seconds, kSecondsPerDay);
    const auto ofDay = static_cast<int>(seconds - day * kSecondsPerDay);
    std::int64_t year = 0;
    int month = 0, dayOfMonth = 0;
    shared::DaysToDate(day, year, month, dayOfMonth);
    FOut += shared::PascalFormat("%d.%d.%d %.2d:%.2d:%.2d;", dayOfMonth, month, year, ofDay / 3600,
                                 ofDay / 60 % 60, ofDay % 60);
  }
  // Produced, Surplus, Self cons., Cons. HT, Cons. LT.
  void Energies(const TEnergyTexts& e) {
    Text(e.Prod);
    Text(e.Surplus);
    // Single precision, as the charts compute it.
    const float self = (static_cast<float>(e.ProdRaw) - static_cast<float>(e.SurplusRaw)) / 100.0F;
    // Clamped so a surplus above production writes 0.00: ProdRaw 1000 and SurplusRaw 1250 give
    // -2.5, which is written as 0.00.
    Number("%.2f", std::max(0.0F, self));
    Text(e.ConsHT);
    Text(e.ConsLT);
  }
  void EndLine() { FOut += '\n'; }

  // Moves the text out, so the writer is done after this; each Build uses a new one.
  [[nodiscard]] std::string Take() { return std::move(FOut); }

 private:
  std::string FOut;
  // A view only: the caller's decimal point text must outlive the writer.
  std::string_view FDecimalPoint;
};

// One cell per kind, captioned with the group, such as "Produced (L1)"; the month file calls this
// once per group, giving 4 × 5 = 20 cells after the date caption.
void KindHeader(TLineWriter& w, const THeaderTexts& h, std::string_view group) {
  for (const auto& kind : h.KindNames) {
    std::string cell = kind;
    cell += " (";
    cell += group;
    cell += ')';
    w.Text(cell);
  }
}

// The note is a line of its own after the last data row, so readers see it as a line whose first
// cell is no date.
void Trailer(TLineWriter& w, const THeaderTexts& h) {
  w.Text(h.Note);
  w.EndLine();
}

// Months counted from year 0, so two dates' numbers subtract to the months between them: 15 March
// 2024 gives 2024 * 12 + 2 = 24290.
std::int64_t MonthNumber(std::int64_t day) {
  std::int64_t year = 0;
  int month = 0, dayOfMonth = 0;
  shared::DaysToDate(day, year, month, dayOfMonth);
  return year * 12 + (month - 1);
}

// Reads the five cells from first in the order Energies writes them, skipping the derived
// self-consumption cell at first + 2; the caller must make sure cells reaches first + 4.
std::optional<TEnergyValues> ReadEnergies(const std::vector<std::string_view>& cells, int first) {
  const auto prod = ParseHundredths(cells[first]);
  const auto surplus = ParseHundredths(cells[first + 1]);
  const auto consHT = ParseHundredths(cells[first + 3]);
  const auto consLT = ParseHundredths(cells[first + 4]);
  if (!prod || !surplus || !consHT || !consLT) return std::nullopt;
  return TEnergyValues{*prod, *surplus, *consHT, *consLT};
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Up to maxDigits decimal digits at the front of text (at least one).
std::optional<int> TakeNumber(std::string_view& text, std::size_t maxDigits) {
  std::size_t n = 0;
  int value = 0;
  while (n < text.size() && n < maxDigits && text[n] >= '0' && text[n] <= '9') {
    value = value * 10 + (text[n] - '0');
    ++n;
  }
  // At most maxDigits digits are read, so value cannot overflow; text moves on only when a number
  // was found.
  if (n == 0) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

}  // namespace

// Row 0 is the month of yesterday, so on the first of a month it is still the month just ended: on
// 1 April, l = 3 gives March minus 3, which is December of the year before, dated 1 December;
// FloorDiv keeps the year right across January.
std::int64_t YearRowDate(std::int64_t today, int l) {
  const std::int64_t first = MonthNumber(today - 1) - l;
  const std::int64_t year = FloorDiv(first, 12);
  const auto month = static_cast<int>(first - year * 12) + 1;
  return shared::DateToDays(year, month, 1);
}

std::string BuildMonthFile(const TMonthFile& file, std::int64_t today,
                           std::string_view decimalPoint) {
  TLineWriter w(decimalPoint);
  w.Text(file.Header.DateCaption);
  for (const auto& group : file.Header.GroupNames) KindHeader(w, file.Header, group);
  for (const auto& caption : file.OutputCaptions) w.Text(caption);
  w.Text(file.InputCaption);
  w.EndLine();
  for (int r = 0; r < kMonthDays; ++r) {
    w.Date(today - (r + 1));
    if (r < kStoredDays) {
      const auto& day = file.StoredDays[r];
      for (const auto& group : day.Groups) w.Energies(group);
      for (const auto& output : day.Outputs) w.Text(output);
      w.Text(day.Input);
    } else {
      // An older row fills the three phase groups with 15 zero cells and puts the sum group after
      // them, so it has 21 cells, the same places as the stored rows' group cells.
      for (int i = 0; i < (kGroups - 1) * kKinds; ++i) w.Number("%.2f", 0.0);
      w.Energies(file.MonthDays[r]);
    }
    w.EndLine();
  }
  Trailer(w, file.Header);
  return w.Take();
}

std::string BuildYearFile(const TYearFile& file, std::int64_t today,
                          std::string_view decimalPoint) {
  TLineWriter w(decimalPoint);
  w.Text(file.Header.DateCaption);
  // Only the sum group is written, so header and rows have 1 + 5 = 6 cells.
  KindHeader(w, file.Header, file.Header.GroupNames[kSumGroup]);
  w.EndLine();
  for (int l = 0; l < kYearMonths; ++l) {
    w.Date(YearRowDate(today, l));
    w.Energies(file.Months[l]);
    w.EndLine();
  }
  Trailer(w, file.Header);
  return w.Take();
}

std::string BuildChartFile(const TChartFile& file, std::string_view decimalPoint) {
  TLineWriter w(decimalPoint);
  w.Text(file.DateCaption);
  for (const auto& name : file.SlotNames) w.Text(name);
  w.EndLine();
  const std::int64_t newest = file.Date * kSecondsPerDay + file.StampSeconds;
  // Wraps DataPtr into 0 .. 145 even when it is negative or past the end: -1 gives 145.
  const std::int64_t pointer = ((file.DataPtr % kRingSize) + kRingSize) % kRingSize;
  for (int i = 0; i < kChartRows; ++i) {
    // Oldest first: the newest sample is row 143.
    const int back = kChartRows - 1 - i;
    w.DateTime(newest - static_cast<std::int64_t>(back) * file.StepSeconds);
    // Steps back from the newest sample around the ring: pointer 5 and back 143 give (5 - 143 +
    // 146) % 146 = 8.
    const auto position = static_cast<std::size_t>((pointer - back + kRingSize) % kRingSize);
    for (int s = 0; s < kChartSlots; ++s) {
      const auto raw = static_cast<double>(file.Rings[s][position]);
      // Temperature slots hold tenths and the others hundredths, so a raw 215 is written as 21.5
      // or 2.15.
      if (file.Temperature[s])
        w.Number("%.1f", raw / 10.0);
      else
        w.Number("%.2f", raw / 100.0);
    }
    w.EndLine();
  }
  return w.Take();
}

// Empty cells are dropped, so "a;;b;" gives two cells, "a" and "b"; only a "\r" at the very end is
// removed.
std::vector<std::string_view> SplitCells(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string_view> cells;
  while (!line.empty()) {
    const auto end = line.find(';');
    const auto cell = line.substr(0, end);
    if (!cell.empty()) cells.push_back(cell);
    if (end == std::string_view::npos) break;
    line.remove_prefix(end + 1);
  }
  return cells;
}

std::optional<int> HeaderCellCount(std::string_view line) {
  const auto cells = SplitCells(line);
  if (cells.empty() || ParseDate(cells[0])) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Each cell ends with ";"; text after the last one is a cell too.
  const auto ends = std::count(line.begin(), line.end(), ';');
  // With no ";" in the line, rfind gives npos and npos + 1 wraps to 0, so the whole line counts as
  // one unended cell; "date;A;B;" gives 3, and so does "date;A;B".
  const bool unended = !TrimBlanks(line.substr(line.rfind(';') + 1)).empty();
  return static_cast<int>(ends) + (unended ? 1 : 0);
}

std::optional<std::int64_t> ParseDate(std::string_view cell) {
  std::string_view text = TrimBlanks(cell);
  const auto day = TakeNumber(text, 2);
  if (!day || text.empty() || text.front() != '.') return std::nullopt;
  text.remove_prefix(1);
  const auto month = TakeNumber(text, 2);
  if (!month || text.empty() || text.front() != '.') return std::nullopt;
  text.remove_prefix(1);
  // The year must have exactly four digits: "1.2.2024" passes, "01.02.24" does not, and
  // "31.2.2024" fails the DaysInMonth check below.
  if (text.size() != 4) return std::nullopt;
  const auto year = TakeNumber(text, 4);
  if (!year || !text.empty()) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > shared::DaysInMonth(*year, *month)) {
    return std::nullopt;
  }
  return shared::DateToDays(*year, *month, *day);
}

std::optional<std::int64_t> ParseHundredths(std::string_view cell) {
  std::string_view text = TrimBlanks(cell);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Far beyond any 32-bit item, far below the 64-bit limit.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000;
  std::int64_t whole = 0;
  std::size_t digits = 0;
  while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
    whole = whole * 10 + (text.front() - '0');
    // Checked after every digit, so whole never grows past kLimit and whole * 100 below stays far
    // from overflow.
    if (whole > kLimit) return std::nullopt;
    text.remove_prefix(1);
    ++digits;
  }
  std::int64_t fraction = 0;  // thousandths
  if (!text.empty() && (text.front() == '.' || text.front() == ',')) {
    text.remove_prefix(1);
    // Digits beyond thousandths cannot change the rounding to hundredths.
    int place = 100;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
      fraction += (text.front() - '0') * place;
      // After three digits place is 0, so later digits are still consumed but add nothing.
      place /= 10;
      text.remove_prefix(1);
      ++digits;
    }
  }
  // A lone sign or separator has no digits and is refused, while ".5" gives 50.
  if (digits == 0 || !text.empty()) return std::nullopt;
  // Rounds the magnitude before the sign is applied: "0.005" gives 1 and "-1.005" gives -101.
  std::int64_t hundredths = whole * 100 + fraction / 10 + (fraction % 10 >= 5 ? 1 : 0);
  return negative ? -hundredths : hundredths;
}

std::optional<TMonthRow> ParseMonthLine(std::string_view line, std::int64_t today) {
  const auto cells = SplitCells(line);
  if (cells.empty()) return std::nullopt;
  const auto date = ParseDate(cells[0]);
  if (!date || *date < today - kMonthDays || *date >= today || cells.size() < 6) {
    return std::nullopt;
  }
  TMonthRow row;
  // The window above maps the date today - 1 to Day 0 and today - 31 to Day 30.
  row.Day = static_cast<int>(today - *date - 1);
  // A line of 21 or more cells holds all four groups, so the month sum comes from group 3 (cells
  // 16 .. 20); a shorter line holds the sum only, in cells 1 .. 5.
  const bool allGroups = cells.size() >= kMonthDayCells;
  if (row.Day < kStoredDays) {
    if (allGroups) {
      for (int g = 0; g < kGroups; ++g) {
        const auto values = ReadEnergies(cells, g * kKinds + 1);
        if (!values) return std::nullopt;
        row.Groups[g] = *values;
      }
    } else {
      const auto values = ReadEnergies(cells, 1);
      if (!values) return std::nullopt;
      row.Groups[kSumGroup] = *values;
    }
    // Outputs sit in cells 21 .. 32 and the input in cell 33, the stored-day layout BuildMonthFile
    // writes.
    if (cells.size() >= kStoredDayCells) {
      for (int o = 0; o < kOutputs; ++o) {
        const auto value = ParseHundredths(cells[kMonthDayCells + o]);
        if (!value) return std::nullopt;
        row.Outputs[o] = *value;
      }
      const auto input = ParseHundredths(cells[kStoredDayCells - 1]);
      if (!input) return std::nullopt;
      row.Input = *input;
    }
  }
  // Read for every day, stored days too, so the month history gets the sum of each accepted line.
  const auto month = ReadEnergies(cells, allGroups ? kSumGroup * kKinds + 1 : 1);
  if (!month) return std::nullopt;
  row.Month = *month;
  return row;
}

std::optional<TYearRow> ParseYearLine(std::string_view line, std::int64_t today) {
  const auto cells = SplitCells(line);
  if (cells.empty()) return std::nullopt;
  const auto date = ParseDate(cells[0]);
  if (!date || cells.size() < 6) return std::nullopt;
  // Months between the month of yesterday and the line's month; 0 .. 11 become the row index
  // YearRowDate gives.
  const std::int64_t back = MonthNumber(today - 1) - MonthNumber(*date);
  TYearRow row;
  if (back >= 0) {
    if (back >= kYearMonths) return std::nullopt;
    row.Month = static_cast<int>(back);
  } else if (static_cast<double>(*date - today) >= kMonthDaysAverage) {
    return std::nullopt;
  }
  const auto values = ReadEnergies(cells, 1);
  if (!values) return std::nullopt;
  row.Values = *values;
  return row;
}

}  // namespace surpio::desk::StatCsv
