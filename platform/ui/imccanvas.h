#pragma once
// IMultiCellCanvas: a canvas that lays its child windows out in a grid of
// cells (see icelllayout.h for how rows and columns are sized). Rows and
// columns are numbered from 1; a window may span several of them.

#include <vector>

#include "platform/ui/icelllayout.h"
#include "platform/ui/iwindow.h"

class IMultiCellCanvas : public IWindow {
public:
  class Style {
  public:
    constexpr Style() = default;
  };

  IMultiCellCanvas(ULONG id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
                   const Style& style = Style());
  ~IMultiCellCanvas() override;

  // Places the window (a child of this canvas) in the cell at column and row,
  // spanning that many columns and rows. A window placed again moves.
  IMultiCellCanvas& addToCell(IWindow* window, ULONG column, ULONG row, ULONG columns = 1, ULONG rows = 1);
  IMultiCellCanvas& removeFromCell(IWindow* window);
  // The height of a row or width of a column, in pixels; an expandable one
  // also takes a part of the space left over. A later call for the same row
  // or column replaces the earlier one.
  IMultiCellCanvas& setRowHeight(ULONG row, ULONG height, bool expandable = false);
  IMultiCellCanvas& setColumnWidth(ULONG column, ULONG width, bool expandable = false);
  ULONG rowHeight(ULONG row) const;
  ULONG columnWidth(ULONG column) const;
  bool isRowExpandable(ULONG row) const;
  bool isColumnExpandable(ULONG column) const;
  // The size of a row or column that holds no window and has no size of its
  // own; 10 by 10 unless changed.
  IMultiCellCanvas& setDefaultCell(const ISize& size);
  ISize defaultCell() const;

  // The grid as it would be laid out now, on the canvas's present size.
  ICellLayout layout() const;
  // The smallest size at which nothing is cut off.
  ISize minimumSize() const;
};
