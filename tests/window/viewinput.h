#pragma once
// A user's mouse and keys on a container's view: clicking a row's cell or
// its expander, as QTest delivers them to the real QTreeView.

#include <QApplication>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <vector>

#include "platform/ui/icnrctl.h"
#include "platform/ui/private/qtconv.h"

namespace viewinput {

inline QTreeView* viewOf(ICnrCtl* container) { return IWindowAccess::widget(container)->findChild<QTreeView*>(); }

// The view's index of a shown object's cell; the views show the rows in the
// order of shownObjects().
inline QModelIndex indexOf(ICnrCtl* container, const ICnrObj* object, int column = 0) {
  std::vector<ICnrObj*> shown = container->shownObjects();
  auto at = std::find(shown.begin(), shown.end(), object);
  if (at == shown.end()) return QModelIndex();
  QTreeView* view = viewOf(container);
  QModelIndex index = view->model()->index(0, 0);
  for (auto i = shown.begin(); i != at && index.isValid(); ++i) index = view->indexBelow(index);
  return index.sibling(index.row(), column);
}

// The centre of a cell, scrolled into view first.
inline QPoint cellPoint(ICnrCtl* container, const ICnrObj* object, int column = 0) {
  QTreeView* view = viewOf(container);
  QModelIndex index = indexOf(container, object, column);
  view->scrollTo(index);
  return view->visualRect(index).center();
}

inline void clickRow(ICnrCtl* container, const ICnrObj* object, int column = 0) {
  QTreeView* view = viewOf(container);
  view->setFocus();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(container, object, column));
}

// A click on the expander that stands left of a tree row.
inline void clickExpander(ICnrCtl* container, const ICnrObj* object) {
  QTreeView* view = viewOf(container);
  QModelIndex index = indexOf(container, object);
  view->scrollTo(index);
  QRect rect = view->visualRect(index);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(rect.left() - view->indentation() / 2, rect.center().y()));
}

inline void key(ICnrCtl* container, Qt::Key k) {
  QTreeView* view = viewOf(container);
  view->setFocus();
  QTest::keyClick(view, k);
}

// How many rows the view paints as selected.
inline int highlightedRows(ICnrCtl* container) {
  QTreeView* view = viewOf(container);
  int count = 0;
  for (QModelIndex i = view->model()->index(0, 0); i.isValid(); i = view->indexBelow(i))
    if (i.data(Qt::BackgroundRole).isValid()) ++count;
  return count;
}

}  // namespace viewinput
