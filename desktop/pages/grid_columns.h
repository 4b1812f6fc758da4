#pragma once
// Column widths of a grid that should show its whole width: each column at
// least as wide as its header and values need, at most its design width
// where room allows. GUI thread only.

#include <span>

class QTableView;

namespace surpio::desk {

// Widens or narrows grid's columns: the design widths (design pixels) where
// room (pixels, frame included) has space for them, else each column's
// need plus an even share of what room leaves. Returns the width the grid
// then needs, frame included; more than room only when the needs alone do
// not fit.
int FitGridColumns(QTableView* grid, std::span<const int> designWidths, int room);

// The least width grid can have without cutting a column's header or
// values, frame included.
[[nodiscard]] int LeastGridWidth(QTableView* grid);

}  // namespace surpio::desk
