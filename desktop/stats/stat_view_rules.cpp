/*
 * Pure helpers behind the statistics views: group names, date and month marks, clamped
 * self-consumption values, pie rest slices, bar-group widths and rounded axis tops. StatDates
 * derives every x position and range from one running-day number. LabelStep and ThinLabels work as
 * a pair: the step decides which labels stay, and the others become runs of invisible characters.
 */
#include "desktop/stats/stat_view_rules.h"

#include <algorithm>
#include <cmath>

#include "shared/text/pascal_format.h"

namespace surpio::desk {

namespace {

// A zero-width space: hidden labels are runs of it, so they take no room
// and stay distinct from each other.
constexpr std::string_view kInvisible = "\xE2\x80\x8B";

// Floors rather than truncates, so -0.5 gives day -1, not 0.
std::int64_t DayOf(double x) { return static_cast<std::int64_t>(std::floor(x)); }

}  // namespace

std::string StatGroupName(int group) {
  if (group >= 0 && group < 3) return shared::PascalFormat("%s%d", "L", group + 1);
  if (group == 3) return shared::PascalFormat("%0:s1+%0:s2+%0:s3", "L");
  return {};
}

double SelfConsumption(double produced, double surplus) noexcept {
  // For example, produced 1250 and surplus 450 give 8, and a surplus above production gives 0.
  const float value = static_cast<float>(produced - surplus) / 100.0F;
  return value > 0 ? value : 0.0;
}

double SelfSlice(double producedBar, double surplusBar) noexcept {
  const float value = static_cast<float>(producedBar) - static_cast<float>(surplusBar);
  return value > 0 ? value : 0.0;
}

double ProdAxisMax(std::span<const double> bars) noexcept {
  double top = kMinProdAxis;
  for (const double bar : bars) {
    if (bar > top) top = bar;
  }
  return top;
}

std::array<double, 3> RestSlices(const std::array<double, 4>& consumption) noexcept {
  double total = consumption[0] + consumption[1] + consumption[2];
  // With no phase consumption, the sum group's value becomes the total.
  if (total == 0) total = consumption[3];
  std::array<double, 3> rest{};
  for (int i = 0; i < 3; ++i) {
    if (total <= 0) {
      rest[i] = kEmptySlice;
      continue;
    }
    const float share = std::min(static_cast<float>(consumption[i] / total), 1.0F);
    // A wedge that rounds to the full circle is left out.
    rest[i] = std::nearbyint(share * 360.0F) > 359 ? kEmptySlice : total - consumption[i];
  }
  return rest;
}

double BarGroupWidth(int kindCount) noexcept {
  if (kindCount <= 0) return 0;
  // Integer division comes first: 5 kinds give 5 × 16 = 80, so 0.8, and 2 kinds give 0.66.
  return kindCount * (100 / (kindCount + 1)) / 100.0;
}

double NiceAxisTop(double largest) noexcept {
  if (!(largest > 0) || !std::isfinite(largest)) return 1;
  // For 120 the power is 100: step 1 falls short and 200 holds it. For 0.7 no step of power 0.1
  // reaches it, so power 1 returns 1.
  double power = std::pow(10.0, std::floor(std::log10(largest)));
  for (;;) {
    for (const double step : {1.0, 2.0, 2.5, 5.0}) {
      // Tolerate the rounding of pow for exact steps (3.0 must not give 5).
      if (step * power >= largest * (1 - 1e-12)) return step * power;
    }
    power *= 10;
  }
}

std::string DateMarkText(double x) {
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  shared::DaysToDate(DayOf(x), year, month, day);
  return shared::PascalFormat("%d.%d.%d", day, month, year);
}

std::string MonthMarkText(double x) {
  const auto position = static_cast<std::int64_t>(std::nearbyint(x));
  // Floor division, so a position before year 0 still gives a month 1..12.
  const std::int64_t year = position >= 0 ? position / 12 : (position - 11) / 12;
  const std::int64_t month = position - year * 12 + 1;
  return shared::PascalFormat("%.2d-%.4d", month, year);
}

TStatDates StatDates(shared::TDateTime statDate) {
  TStatDates dates;
  const std::int64_t s = DayOf(statDate);
  const auto sx = static_cast<double>(s);
  for (int j = 0; j <= kStoredDays; ++j) dates.DayTexts[j] = DateMarkText(sx - j);
  for (int j = 1; j <= kStoredDays; ++j) dates.WeekX[j - 1] = sx - j;
  // Half a day of margin on each side centres the bars, so the week axis spans s - 7.5 to s - 0.5.
  dates.WeekMin = sx - kStoredDays - 0.5;
  dates.WeekMax = sx - 0.5;
  for (int k = 1; k <= kMonthDays; ++k) dates.MonthX[k - 1] = sx - k;
  dates.MonthMin = sx - kMonthDays - 0.5;
  dates.MonthMax = sx - 0.5;

  // The months count back from the month of the day before the running day.
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  shared::DaysToDate(s - 1, year, month, day);
  const std::int64_t newest = 12 * year + month - 1;
  for (int l = 0; l < kYearMonths; ++l) dates.YearX[l] = static_cast<double>(newest - l);
  const auto c = static_cast<float>(dates.YearX[0]);
  // For a newest month position of 100, the axis runs from 88.5 to 100.5 and holds points 100 down
  // to 89.
  dates.YearMin = (c - 12.0F) + 0.5F;
  dates.YearMax = c + 0.5F;
  return dates;
}

int LabelStep(int count, double width, double minDistance) noexcept {
  if (count <= 1) return 1;
  if (!(width > 0)) return count;
  const double perCategory = width / count;
  if (perCategory >= minDistance) return 1;
  // For example, 31 categories on 600 pixels are 19.35 each; 60 / 19.35 rounds up to 4, so every
  // fourth label shows.
  return std::min(count, static_cast<int>(std::ceil(minDistance / perCategory)));
}

std::vector<std::string> ThinLabels(std::span<const std::string> labels, int step) {
  step = std::max(step, 1);
  std::vector<std::string> thinned;
  thinned.reserve(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i % static_cast<std::size_t>(step) == 0) {
      thinned.push_back(labels[i]);
    } else {
      std::string hidden;
      // Label i gets i + 1 copies, so with step 4, labels 0, 4 and 8 stay and label 1 becomes two
      // copies.
      for (std::size_t n = 0; n <= i; ++n) hidden += kInvisible;
      thinned.push_back(std::move(hidden));
    }
  }
  return thinned;
}

}  // namespace surpio::desk
