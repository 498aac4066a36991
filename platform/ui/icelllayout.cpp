/*
 * Computes column widths, row heights and cell rectangles without keeping state between calls.
 * Both axes take the same path on their own: baseSizes finds what each line needs, expand hands
 * out the leftover space, and running sums turn the sizes into positions.
 */
#include "platform/ui/icelllayout.h"

#include <algorithm>
#include <tuple>

namespace {

// One direction of the grid. The set pointer borrows the map of the caller's grid, so the grid
// must outlive it.
struct Axis {
  const std::map<ULONG, ICellLine>* set;
  LONG defaultSize;
  // Per cell: first line (from 1), span, needed size.
  std::vector<std::tuple<ULONG, ULONG, LONG>> cells;
};

// Sizes of the lines of one axis before the leftover space is handed out.
std::vector<LONG> baseSizes(const Axis& axis, std::vector<bool>& expandable) {
  ULONG count = 0;
  if (!axis.set->empty()) count = axis.set->rbegin()->first;
  for (const auto& [first, span, need] : axis.cells) count = std::max<ULONG>(count, first + span - 1);

  std::vector<LONG> sizes(count, 0);
  std::vector<bool> occupied(count, false), hasSize(count, false);
  expandable.assign(count, false);
  for (const auto& [line, setting] : *axis.set) {
    if (line == 0 || line > count) continue;
    sizes[line - 1] = std::max<LONG>(setting.size, 0);
    hasSize[line - 1] = true;
    expandable[line - 1] = setting.expandable;
  }
  // Windows standing in one line alone.
  for (const auto& [first, span, need] : axis.cells) {
    // Spanning cells mark their lines as well, so these do not get the default size.
    for (ULONG i = first; i < first + span; ++i) occupied[i - 1] = true;
    if (span == 1) sizes[first - 1] = std::max(sizes[first - 1], need);
  }
  for (ULONG i = 0; i < count; ++i)
    if (!occupied[i] && !hasSize[i]) sizes[i] = axis.defaultSize;
  // Windows spanning several lines widen the last of them when they need more.
  for (const auto& [first, span, need] : axis.cells) {
    if (span < 2) continue;
    LONG have = 0;
    for (ULONG i = first; i < first + span; ++i) have += sizes[i - 1];
    if (need > have) sizes[first + span - 2] += need - have;
  }
  return sizes;
}

void expand(std::vector<LONG>& sizes, const std::vector<bool>& expandable, LONG available) {
  LONG sum = 0;
  for (LONG s : sizes) sum += s;
  LONG left = available - sum;
  LONG n = static_cast<LONG>(std::count(expandable.begin(), expandable.end(), true));
  if (left <= 0 || n == 0) return;
  LONG part = left / n, last = -1;
  for (std::size_t i = 0; i < sizes.size(); ++i)
    if (expandable[i]) {
      sizes[i] += part;
      last = static_cast<LONG>(i);
    }
  // With 11 left for 3 lines, each gets 3 and the last one 2 more.
  sizes[last] += left - part * n;
}

}  // namespace

ICellLayout layoutCells(const ICellGrid& grid, LONG width, LONG height) {
  Axis columns{&grid.columnWidths, grid.defaultWidth, {}};
  Axis rows{&grid.rowHeights, grid.defaultHeight, {}};
  for (const auto& c : grid.cells) {
    ULONG column = std::max<ULONG>(c.column, 1), row = std::max<ULONG>(c.row, 1);
    // The clamping keeps first - 1 and the span sums in range; the cells stay in grid order, so
    // index k matches later.
    columns.cells.emplace_back(column, std::max<ULONG>(c.columns, 1), std::max<LONG>(c.neededWidth, 0));
    rows.cells.emplace_back(row, std::max<ULONG>(c.rows, 1), std::max<LONG>(c.neededHeight, 0));
  }

  ICellLayout layout;
  std::vector<bool> expandColumns, expandRows;
  layout.columnWidths = baseSizes(columns, expandColumns);
  layout.rowHeights = baseSizes(rows, expandRows);
  for (LONG w : layout.columnWidths) layout.minimumWidth += w;
  for (LONG h : layout.rowHeights) layout.minimumHeight += h;
  expand(layout.columnWidths, expandColumns, width);
  expand(layout.rowHeights, expandRows, height);

  // One entry more than lines: widths 10 and 20 give 0, 10, 30, and a cell's width is the
  // difference of two entries.
  std::vector<LONG> xs(layout.columnWidths.size() + 1, 0), ys(layout.rowHeights.size() + 1, 0);
  for (std::size_t i = 0; i < layout.columnWidths.size(); ++i) xs[i + 1] = xs[i] + layout.columnWidths[i];
  for (std::size_t i = 0; i < layout.rowHeights.size(); ++i) ys[i + 1] = ys[i] + layout.rowHeights[i];
  for (std::size_t k = 0; k < grid.cells.size(); ++k) {
    const auto& [c0, cs, cn] = columns.cells[k];
    const auto& [r0, rs, rn] = rows.cells[k];
    layout.cells.push_back({xs[c0 - 1], ys[r0 - 1], xs[c0 - 1 + cs] - xs[c0 - 1], ys[r0 - 1 + rs] - ys[r0 - 1]});
  }
  return layout;
}
