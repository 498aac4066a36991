/*
 * Arranges child windows in a grid of rows and columns. The grid description lives in the widget;
 * the setters of the canvas edit it and then call changed(), which announces a new size hint and
 * places the windows again. Each computation measures the windows into a copy of the grid and
 * hands that to layoutCells() with the current size. The window list and the cell list run in
 * parallel, so an entry must be added to or removed from both.
 */
#include "platform/ui/imccanvas.h"

#include <QPointer>
#include <QResizeEvent>
#include <QWidget>
#include <algorithm>

#include "platform/ui/private/qtconv.h"
#include "platform/ui/private/uiutil.h"

class ICellWidget : public QWidget {
public:
  using QWidget::QWidget;

  ICellGrid grid_;
  // A QPointer turns null when its widget is destroyed, which is how currentGrid() notices windows
  // that have gone.
  std::vector<QPointer<QWidget>> windows_;  // in the order of grid_.cells

  // Fills in the sizes that the placed windows need.
  ICellGrid currentGrid() {
    // Windows that have gone leave their cells.
    for (std::size_t i = windows_.size(); i-- > 0;)
      if (!windows_[i]) {
        // The same index leaves both lists. Walking from the end keeps the indexes still to be
        // visited valid.
        windows_.erase(windows_.begin() + long(i));
        grid_.cells.erase(grid_.cells.begin() + long(i));
      }
    // The measured sizes go into a copy, so the stored grid holds only what callers asked for and
    // each computation measures afresh.
    ICellGrid grid = grid_;
    for (std::size_t i = 0; i < windows_.size(); ++i) {
      QWidget* w = windows_[i];
      // The smallest size at which the window still shows what it must: a
      // text or a button its whole text, a list its frame and scroll bars.
      QSize need = w->minimumSizeHint().expandedTo(w->minimumSize());
      // The larger of hint and explicit minimum counts in each direction: a hint of 60 by 20 with
      // a minimum of 80 by 10 needs 80 by 20.
      grid.cells[i].neededWidth = std::max(need.width(), 0);
      grid.cells[i].neededHeight = std::max(need.height(), 0);
    }
    return grid;
  }

  ICellLayout compute() {
    ICellGrid grid = currentGrid();
    return layoutCells(grid, width(), height());
  }

  void relayout() {
    // Must come before the loop: it drops the windows that have gone, so that every remaining
    // pointer is set and has a box at its own index.
    ICellLayout layout = compute();
    for (std::size_t i = 0; i < windows_.size(); ++i) {
      const ICellBox& box = layout.cells[i];
      windows_[i]->setGeometry(box.x, box.y, box.width, box.height);
    }
  }

  // Call this after every edit of the grid. The parent learns of the new size hint, and the
  // windows are placed within the present size without waiting for a resize.
  void changed() {
    updateGeometry();
    relayout();
  }

  QSize sizeHint() const override {
    // The cast is needed because computing also prunes the lists. The hint is the minimum the grid
    // needs, whatever size the canvas has now.
    ICellLayout layout = const_cast<ICellWidget*>(this)->compute();
    return QSize(layout.minimumWidth, layout.minimumHeight);
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    relayout();
  }

  bool event(QEvent* event) override {
    // A window of the grid that asks for another size changes the grid.
    if (event->type() == QEvent::LayoutRequest) changed();
    return QWidget::event(event);
  }
};

IMultiCellCanvas::IMultiCellCanvas(ULONG id, IWindow* parent, IWindow* owner, const IRectangle& rectangle,
                                   const Style&)
    : IWindow(id, parent, owner, iui::named(new ICellWidget(parentWidgetOf(parent)), id)) {
  if (!rectangle.isEmpty()) moveSizeTo(rectangle);
}

IMultiCellCanvas::~IMultiCellCanvas() = default;

// Placing a window that already has a cell moves it there instead of adding a second entry. All
// checks come before the first change, so an exception leaves the grid as it was.
IMultiCellCanvas& IMultiCellCanvas::addToCell(IWindow* window, ULONG column, ULONG row, ULONG columns, ULONG rows) {
  auto* canvas = static_cast<ICellWidget*>(widget());
  QWidget* w = IWindowAccess::widget(window);
  if (!canvas || !w) throw IInvalidParameter("Only an existing window can be placed in a cell.");
  if (w->parentWidget() != canvas) throw IInvalidParameter("A window placed in a cell must be a child of the canvas.");
  if (column == 0 || row == 0) throw IInvalidParameter("Rows and columns are numbered from 1.");
  // A span of 0 counts as 1. The two needed sizes start at 0 and are measured in currentGrid().
  ICellPlacement placement{column, row, std::max<ULONG>(columns, 1), std::max<ULONG>(rows, 1), 0, 0};
  auto it = std::find(canvas->windows_.begin(), canvas->windows_.end(), w);
  if (it != canvas->windows_.end()) {
    canvas->grid_.cells[std::size_t(it - canvas->windows_.begin())] = placement;
  } else {
    canvas->windows_.emplace_back(w);
    canvas->grid_.cells.push_back(placement);
  }
  // Windows notify the canvas when their size hints change.
  w->show();
  canvas->changed();
  return *this;
}

// Takes the window out of the grid only: it remains a child of the canvas and keeps its last
// position. A window without a cell is ignored.
IMultiCellCanvas& IMultiCellCanvas::removeFromCell(IWindow* window) {
  auto* canvas = static_cast<ICellWidget*>(widget());
  QWidget* w = IWindowAccess::widget(window);
  if (!canvas || !w) return *this;
  auto it = std::find(canvas->windows_.begin(), canvas->windows_.end(), w);
  if (it == canvas->windows_.end()) return *this;
  // The cell goes first, because its index is taken from the iterator that the next erase
  // invalidates.
  canvas->grid_.cells.erase(canvas->grid_.cells.begin() + (it - canvas->windows_.begin()));
  canvas->windows_.erase(it);
  canvas->changed();
  return *this;
}

IMultiCellCanvas& IMultiCellCanvas::setRowHeight(ULONG row, ULONG height, bool expandable) {
  auto* canvas = static_cast<ICellWidget*>(widget());
  if (!canvas) throw IInvalidRequest("The canvas no longer exists.");
  if (row == 0) throw IInvalidParameter("Rows are numbered from 1.");
  // Replaces an earlier setting of the row. The height is capped before the conversion to the
  // signed type: 0xFFFFFFFF is stored as 0x7FFFFFFF.
  canvas->grid_.rowHeights[row] = ICellLine{LONG(std::min<ULONG>(height, 0x7FFFFFFF)), expandable};
  canvas->changed();
  return *this;
}

IMultiCellCanvas& IMultiCellCanvas::setColumnWidth(ULONG column, ULONG width, bool expandable) {
  auto* canvas = static_cast<ICellWidget*>(widget());
  if (!canvas) throw IInvalidRequest("The canvas no longer exists.");
  if (column == 0) throw IInvalidParameter("Columns are numbered from 1.");
  canvas->grid_.columnWidths[column] = ICellLine{LONG(std::min<ULONG>(width, 0x7FFFFFFF)), expandable};
  canvas->changed();
  return *this;
}

// Answers the height that was set, not the one the layout arrives at; a row never set gives 0.
ULONG IMultiCellCanvas::rowHeight(ULONG row) const {
  auto* canvas = static_cast<ICellWidget*>(widget());
  if (!canvas) return 0;
  auto it = canvas->grid_.rowHeights.find(row);
  return it == canvas->grid_.rowHeights.end() ? 0 : ULONG(it->second.size);
}

ULONG IMultiCellCanvas::columnWidth(ULONG column) const {
  auto* canvas = static_cast<ICellWidget*>(widget());
  if (!canvas) return 0;
  auto it = canvas->grid_.columnWidths.find(column);
  return it == canvas->grid_.columnWidths.end() ? 0 : ULONG(it->second.size);
}

bool IMultiCellCanvas::isRowExpandable(ULONG row) const {
  auto* canvas = static_cast<ICellWidget*>(widget());
  if (!canvas) return false;
  auto it = canvas->grid_.rowHeights.find(row);
  return it != canvas->grid_.rowHeights.end() && it->second.expandable;
}

// A column without a setting of its own answers false.
bool IMultiCellCanvas::isColumnExpandable(ULONG column) const {
  auto* canvas = static_cast<ICellWidget*>(widget());
  if (!canvas) return false;
  auto it = canvas->grid_.columnWidths.find(column);
  return it != canvas->grid_.columnWidths.end() && it->second.expandable;
}

// Unlike the row and column setters, this stores the values without a cap.
IMultiCellCanvas& IMultiCellCanvas::setDefaultCell(const ISize& size) {
  auto* canvas = static_cast<ICellWidget*>(widget());
  if (!canvas) throw IInvalidRequest("The canvas no longer exists.");
  canvas->grid_.defaultWidth = size.width();
  canvas->grid_.defaultHeight = size.height();
  canvas->changed();
  return *this;
}

ISize IMultiCellCanvas::defaultCell() const {
  auto* canvas = static_cast<ICellWidget*>(widget());
  return canvas ? ISize(canvas->grid_.defaultWidth, canvas->grid_.defaultHeight) : ISize(10, 10);
}

// Computed anew on each call for the present size of the canvas; empty once the widget is gone.
ICellLayout IMultiCellCanvas::layout() const {
  auto* canvas = static_cast<ICellWidget*>(widget());
  return canvas ? canvas->compute() : ICellLayout();
}

ISize IMultiCellCanvas::minimumSize() const {
  ICellLayout l = layout();
  return ISize(l.minimumWidth, l.minimumHeight);
}
