/*
 * Sets a table view's column widths from what each column needs, which is the larger of its
 * header's size hint and its contents' size hint. LeastGridWidth adds up those needs plus the
 * frame on both sides. FitGridColumns first gives each column the larger of its scaled design
 * width and its need. If that total exceeds room, it drops back to the needs and hands out
 * whatever room is left in rounds, with no column going past its design width. It then sets only
 * the widths that differ from the current ones.
 */
#include "desktop/pages/grid_columns.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <vector>

#include "desktop/shell/controls/form_controls.h"

namespace surpio::desk {

namespace {

std::vector<int> Needs(QTableView* grid) {
  // The cast calls sizeHintForColumn through QAbstractItemView, where it is public, while the call
  // still goes virtually to the table's own override.
  auto* view = static_cast<QAbstractItemView*>(grid);
  const int columns = grid->horizontalHeader()->count();
  std::vector<int> needs(static_cast<std::size_t>(std::max(0, columns)));
  for (int column = 0; column < columns; ++column) {
    needs[static_cast<std::size_t>(column)] = std::max(
        grid->horizontalHeader()->sectionSizeHint(column), view->sizeHintForColumn(column));
  }
  return needs;
}

}  // namespace

int LeastGridWidth(QTableView* grid) {
  int width = 2 * grid->frameWidth();
  for (const int need : Needs(grid)) width += need;
  return width;
}

int FitGridColumns(QTableView* grid, std::span<const int> designWidths, int room) {
  const std::vector<int> needs = Needs(grid);
  const int frame = 2 * grid->frameWidth();
  std::vector<int> widths(needs.size());
  int designed = frame;
  int needed = frame;
  for (std::size_t c = 0; c < needs.size(); ++c) {
    const int design = c < designWidths.size() ? Scaled(grid, designWidths[c]) : 0;
    widths[c] = std::max(design, needs[c]);
    designed += widths[c];
    needed += needs[c];
  }
  // Example with frame 2, needs {50, 60}, designs {100, 150} and room 200: designed is 252, so
  // spare is 200-112=88 and extra is {50, 90}. With share 44, the columns grow to 94 and 104, and
  // the total is 200.
  if (designed > room) {
    // Each column its need, then the room left shared out, none past its
    // design width.
    int spare = std::max(0, room - needed);
    std::vector<int> extra(needs.size());
    for (std::size_t c = 0; c < needs.size(); ++c) extra[c] = widths[c] - needs[c];
    for (std::size_t c = 0; c < needs.size(); ++c) widths[c] = needs[c];
    bool given = true;
    while (spare > 0 && given) {
      given = false;
      const auto open = static_cast<int>(
          std::count_if(extra.begin(), extra.end(), [](int e) { return e > 0; }));
      // The share is at least 1, so a spare smaller than the number of open columns still goes out
      // a pixel at a time. The loop stops when spare is gone or when a round gives nothing because
      // every extra is used up.
      const int share = std::max(1, spare / std::max(1, open));
      for (std::size_t c = 0; c < needs.size() && spare > 0; ++c) {
        const int step = std::min({share, extra[c], spare});
        if (step <= 0) continue;
        widths[c] += step;
        extra[c] -= step;
        spare -= step;
        given = true;
      }
    }
  }
  int total = frame;
  for (std::size_t c = 0; c < widths.size(); ++c) {
    if (grid->columnWidth(static_cast<int>(c)) != widths[c])
      grid->setColumnWidth(static_cast<int>(c), widths[c]);
    total += widths[c];
  }
  // When the needs alone exceed room, spare is 0 and the total returned is larger than room.
  return total;
}

}  // namespace surpio::desk
