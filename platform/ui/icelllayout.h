#pragma once
// The grid of a multi-cell canvas, as a pure computation.
//
// Rows and columns are numbered from 1; row 1 is the top row, column 1 the
// leftmost. A row or column gets the height or width set for it, but never
// less than the windows that stand in it alone need; one without a size of
// its own takes what its windows need, and one without a window and without
// a size takes the default cell size. A window spanning several rows or
// columns that needs more than they give widens the last of them. The space
// left over when the canvas is larger than the sum goes in equal parts to the
// expandable rows and columns (the remainder to the last of them); a canvas
// smaller than the sum cuts off the bottom and right.

#include <map>
#include <vector>

#include "platform/base/types.h"

struct ICellLine {
  LONG size = 0;
  bool expandable = false;
};

struct ICellPlacement {
  ULONG column = 1;
  ULONG row = 1;
  ULONG columns = 1;
  ULONG rows = 1;
  LONG neededWidth = 0;
  LONG neededHeight = 0;
};

struct ICellGrid {
  // Sizes set for rows and columns; a later setting replaces an earlier one.
  std::map<ULONG, ICellLine> rowHeights;
  std::map<ULONG, ICellLine> columnWidths;
  std::vector<ICellPlacement> cells;
  LONG defaultWidth = 10;
  LONG defaultHeight = 10;
};

// A rectangle with the origin at the top-left corner of the canvas.
struct ICellBox {
  LONG x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ICellBox&, const ICellBox&) = default;
};

struct ICellLayout {
  std::vector<LONG> columnWidths;  // index 0 is column 1
  std::vector<LONG> rowHeights;    // index 0 is row 1
  std::vector<ICellBox> cells;     // in the order of ICellGrid::cells
  LONG minimumWidth = 0;           // the sum of the column widths before expansion
  LONG minimumHeight = 0;
};

// Lays the grid out on a canvas of the given size.
ICellLayout layoutCells(const ICellGrid& grid, LONG width, LONG height);
