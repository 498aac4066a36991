// The division of split canvases and the grid of multi-cell canvases.
#include <gtest/gtest.h>

#include "platform/ui/icelllayout.h"
#include "platform/ui/isplitshares.h"

namespace {

using Percentages = std::vector<std::optional<ULONG>>;
constexpr std::nullopt_t unset = std::nullopt;

struct ShareCase {
  const char* name;
  Percentages percentages;
  std::vector<ULONG> shares;
};

TEST(SplitShares, ResolvesPercentagesToSharesOfHundred) {
  const ShareCase cases[] = {
      {"stored 70 and 30", {70u, 30u}, {70, 30}},
      {"defaults 80 and 20", {80u, 20u}, {80, 20}},
      {"first unset counts with the mean of the others", {unset, 30u}, {50, 50}},
      {"unset pane between two set ones counts 30", {20u, unset, 40u}, {22, 33, 45}},
      {"none set: equal weights, remainder to the last", {unset, unset, unset}, {33, 33, 34}},
      {"two panes none set", {unset, unset}, {50, 50}},
      {"one pane alone gets everything", {unset}, {100}},
      {"percentages not summing to 100 are scaled", {30u, 30u}, {50, 50}},
      {"scaled with a remainder to the last", {1u, 1u, 1u}, {33, 33, 34}},
      {"a percentage above 100 is bounded to 100", {250u, 100u}, {50, 50}},
      {"the largest stored value is bounded too", {0xFFFFFFFFu, 20u}, {83, 17}},
      {"a zero share leaves the remainder to the last pane with a share", {40u, 0u}, {100, 0}},
      {"all set to zero: equal weights", {0u, 0u}, {50, 50}},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveSplitShares(c.percentages), c.shares) << c.name;
  EXPECT_TRUE(resolveSplitShares({}).empty());
}

TEST(SplitShares, DistributesPixelsAndReadsSharesBack) {
  EXPECT_EQ(distributeSplitPixels({80, 20}, 501), (std::vector<LONG>{400, 101}));
  EXPECT_EQ(distributeSplitPixels({50, 50}, 7), (std::vector<LONG>{3, 4}));
  EXPECT_EQ(distributeSplitPixels({100, 0}, 90), (std::vector<LONG>{90, 0}));
  EXPECT_EQ(distributeSplitPixels({80, 20}, -5), (std::vector<LONG>{0, 0}));
  // A bar moved by the user: the shares of the sizes, summing to 100.
  EXPECT_EQ(sharesOfSizes({633, 367}), (std::vector<ULONG>{63, 37}));
  EXPECT_EQ(sharesOfSizes({1, 1, 1}), (std::vector<ULONG>{33, 33, 34}));
  EXPECT_EQ(sharesOfSizes({0, 0}), (std::vector<ULONG>{50, 50}));
}

ICellPlacement at(ULONG column, ULONG row, ULONG columns = 1, ULONG rows = 1, LONG w = 0, LONG h = 0) {
  return ICellPlacement{column, row, columns, rows, w, h};
}

TEST(CellLayout, DetailsCanvasStripAboveAnExpandingCell) {
  // The details canvas: an empty 6-pixel strip, then the list filling the rest.
  ICellGrid grid;
  grid.cells.push_back(at(1, 2, 1, 1, 50, 40));
  grid.rowHeights[1] = {6, false};
  grid.rowHeights[2] = {30, true};
  grid.columnWidths[1] = {100, true};
  ICellLayout l = layoutCells(grid, 300, 200);
  EXPECT_EQ(l.rowHeights, (std::vector<LONG>{6, 194}));
  EXPECT_EQ(l.columnWidths, (std::vector<LONG>{300}));
  EXPECT_EQ(l.cells[0], (ICellBox{0, 6, 300, 194}));
  // Its smallest size: the strip and the list's need (more than the row's 30).
  EXPECT_EQ(l.minimumWidth, 100);
  EXPECT_EQ(l.minimumHeight, 46);
}

TEST(CellLayout, EmptyRowsAndColumnsTakeTheDefaultCellSize) {
  // The about box's grid: gaps of 10 in columns 1 and 3, two empty rows of the
  // default height above the text, the button at column 2, row 10.
  ICellGrid grid;
  grid.columnWidths[1] = {10, false};
  grid.columnWidths[3] = {10, false};
  for (ULONG row = 3; row <= 9; ++row) grid.cells.push_back(at(4, row, 2, 1, 200, 16));
  grid.cells.push_back(at(2, 10, 1, 1, 40, 40));
  ICellLayout l = layoutCells(grid, 0, 0);
  ASSERT_EQ(l.columnWidths.size(), 5u);
  ASSERT_EQ(l.rowHeights.size(), 10u);
  EXPECT_EQ(l.rowHeights[0], 10);
  EXPECT_EQ(l.rowHeights[1], 10);
  EXPECT_EQ(l.rowHeights[2], 16);
  EXPECT_EQ(l.rowHeights[9], 40);
  EXPECT_EQ(l.columnWidths[0], 10);
  EXPECT_EQ(l.columnWidths[1], 40);
  EXPECT_EQ(l.columnWidths[2], 10);
  // Columns 4 and 5 hold the spanning lines (so no default size); the span's
  // need widens the last of them.
  EXPECT_EQ(l.columnWidths[3], 0);
  EXPECT_EQ(l.columnWidths[4], 200);
  EXPECT_EQ(l.cells[0], (ICellBox{60, 20, 200, 16}));
  EXPECT_EQ(l.cells.back(), (ICellBox{10, 20 + 7 * 16, 40, 40}));
  // Nothing expands: a larger canvas leaves the grid as it is.
  EXPECT_EQ(layoutCells(grid, 1000, 1000).cells.back(), l.cells.back());
}

TEST(CellLayout, LaterSizesReplaceEarlierAndLeftoverIsShared) {
  ICellGrid grid;
  grid.columnWidths[1] = {40, true};
  grid.columnWidths[1] = {20, true};  // a later width for the same column replaces the earlier
  grid.columnWidths[2] = {30, false};
  grid.columnWidths[3] = {10, true};
  grid.rowHeights[1] = {5, false};
  ICellLayout l = layoutCells(grid, 101, 50);
  // 60 fixed; 41 left over, 20 to column 1 and 21 (the remainder) to column 3.
  EXPECT_EQ(l.columnWidths, (std::vector<LONG>{40, 30, 31}));
  EXPECT_EQ(l.rowHeights, (std::vector<LONG>{5}));
  // Smaller than the grid: nothing shrinks.
  EXPECT_EQ(layoutCells(grid, 10, 1).columnWidths, (std::vector<LONG>{20, 30, 10}));
}

TEST(CellLayout, AWindowNeedsMoreThanItsRowsSize) {
  ICellGrid grid;
  grid.cells.push_back(at(1, 1, 1, 1, 120, 90));
  grid.rowHeights[1] = {30, true};
  grid.columnWidths[1] = {20, true};
  ICellLayout l = layoutCells(grid, 0, 0);
  EXPECT_EQ(l.cells[0], (ICellBox{0, 0, 120, 90}));
  // A row spanned by a window and one row of its own: the span widens its last row.
  ICellGrid spans;
  spans.cells.push_back(at(1, 1, 1, 2, 10, 50));
  spans.rowHeights[1] = {10, false};
  ICellLayout s = layoutCells(spans, 0, 0);
  EXPECT_EQ(s.rowHeights, (std::vector<LONG>{10, 40}));
}

}  // namespace
