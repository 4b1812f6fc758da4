/*
 * Checks that the stat kind names are read from the message lookup only when InitStatSeries
 * refills the tables, and that an empty lookup brings back the built-in name after the next
 * refill.
 */
#include "desktop/widgets/chart_styles.h"

#include <gtest/gtest.h>

#include "desktop/binding/message_lookup.h"

namespace surpio::desk::Helpers {
namespace {

TEST(ChartStyles, NamesFollowTheMessageTableAtEachInit) {
  EXPECT_EQ(StatKindNames()[0], "Produced");
  EXPECT_EQ(StatKindColors()[1], QColor(255, 128, 0));
  EXPECT_EQ(RealtimeSeriesColors()[0], QColor(139, 71, 38));
  SetMessageLookup([](std::string_view key) -> std::optional<std::string> {
    if (key == "stat_surplus")
      return "P\xC5\x99"
             "ebytek";
    return std::nullopt;
  });
  EXPECT_EQ(StatKindNames()[1], "Surplus");  // until the tables are filled again
  InitStatSeries();
  EXPECT_EQ(StatKindNames()[1],
            "P\xC5\x99"
            "ebytek");
  SetMessageLookup({});
  InitStatSeries();
  EXPECT_EQ(StatKindNames()[1], "Surplus");
}

}  // namespace
}  // namespace surpio::desk::Helpers
