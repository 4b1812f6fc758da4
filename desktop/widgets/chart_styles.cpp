/*
 * Holds one static set of style tables: the colours of the statistic kinds and of the real-time
 * series, and the kind names. Storage owns the single instance. Styles fills it on its first call
 * and returns it after that, and every accessor returns references into it, so a reference taken
 * earlier also sees a later refill. InitStatSeries fills the same instance again, reading the
 * names anew from the message table.
 */
#include "desktop/widgets/chart_styles.h"

#include "desktop/binding/message_lookup.h"

namespace surpio::desk::Helpers {

namespace {

struct TChartStyles {
  std::array<QColor, kStatKindCount> KindColors;
  std::array<std::string, kStatKindCount> KindNames;
  std::array<QColor, kRealtimeSeriesCount> SeriesColors;
};

TChartStyles& Storage() {
  static TChartStyles styles;
  return styles;
}

void Fill(TChartStyles& styles) {
  // The colour order follows the kind order: production, surplus, self-consumption, consumption
  // HT, consumption LT.
  styles.KindColors = {QColor(128, 0, 128), QColor(255, 128, 0), QColor(0, 128, 0),
                       QColor(192, 0, 0), QColor(0, 128, 255)};
  styles.SeriesColors = {QColor(139, 71, 38), QColor(0, 0, 0),     QColor(130, 130, 130),
                         QColor(192, 0, 0),   QColor(0, 128, 255), QColor(0, 128, 0),
                         QColor(128, 0, 128)};
  // Each name is looked up by its message key, with a built-in text given beside it.
  styles.KindNames = {MessageText("stat_prod", "Produced"), MessageText("stat_surplus", "Surplus"),
                      MessageText("stat_cons_self", "Self cons."),
                      MessageText("stat_cons_ht", "Cons. HT"),
                      MessageText("stat_cons_lt", "Cons. LT")};
}

// The tables, filled with the built-in names on first use.
TChartStyles& Styles() {
  // A function-local static is initialised only once, so the first call fills the tables and later
  // calls skip Fill.
  static TChartStyles& styles = []() -> TChartStyles& {
    Fill(Storage());
    return Storage();
  }();
  return styles;
}

}  // namespace

const std::array<QColor, kStatKindCount>& StatKindColors() { return Styles().KindColors; }

const std::array<std::string, kStatKindCount>& StatKindNames() { return Styles().KindNames; }

const std::array<QColor, kRealtimeSeriesCount>& RealtimeSeriesColors() {
  return Styles().SeriesColors;
}

// This refills in place. Charts that already copied a name keep the old text, while charts built
// afterwards read the new one.
void InitStatSeries() { Fill(Styles()); }

}  // namespace surpio::desk::Helpers
