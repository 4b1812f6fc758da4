#pragma once
// Helpers' chart style tables: the colours and names of the five statistic
// kinds and the colours of the real-time chart's seven series. The tables
// are filled with the built-in names on first use; InitStatSeries fills them
// again after a language file was read, so charts built afterwards carry the
// new names. GUI thread only.

#include <QColor>
#include <array>
#include <string>

namespace surpio::desk::Helpers {

// Production, surplus, self-consumption, consumption HT, consumption LT.
inline constexpr int kStatKindCount = 5;
inline constexpr int kRealtimeSeriesCount = 7;

[[nodiscard]] const std::array<QColor, kStatKindCount>& StatKindColors();
// Message-table texts "stat_prod", "stat_surplus", "stat_cons_self",
// "stat_cons_ht", "stat_cons_lt" as of the last InitStatSeries.
[[nodiscard]] const std::array<std::string, kStatKindCount>& StatKindNames();
[[nodiscard]] const std::array<QColor, kRealtimeSeriesCount>& RealtimeSeriesColors();

void InitStatSeries();

}  // namespace surpio::desk::Helpers
