/*
 * Presents a container's records through a Qt tree view and turns what the user does there into
 * container calls and events. The model keeps no copy: its indexes point at the container's own
 * ICnrItem records, and texts and selection are read from the objects when the view asks. The view
 * decides when an in-place edit starts and ends, and the glue connects the view's signals to the
 * container. Several of those slots return at once while the shared syncing flag is set, so that
 * changes made under it are not taken for the user's.
 */
#include "platform/ui/private/cnrmodel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimerEvent>

#include "platform/ui/icnrevt.h"
#include "platform/ui/private/cnrwidths.h"
#include "platform/ui/private/qtconv.h"

// ---------------------------------------------------------------------------
// The model.

ICnrItem* ICnrModel::itemAt(const QModelIndex& index) const {
  // The root record has no index of its own: an invalid index stands for it, and indexOf() answers
  // one for it.
  return index.isValid() ? static_cast<ICnrItem*>(index.internalPointer()) : container_->root_.get();
}

bool ICnrModel::isModelled(const ICnrItem* item) const {
  if (!item || item == container_->root_.get()) return true;
  // Outside the tree view only the root's direct children are rows; deeper records exist but have
  // no index.
  return container_->treeView_ || item->parent == container_->root_.get();
}

QModelIndex ICnrModel::indexOf(ICnrItem* item, int column) const {
  if (!item || item == container_->root_.get()) return QModelIndex();
  return createIndex(item->parent->rowOf(item), column, item);
}

QModelIndex ICnrModel::index(int row, int column, const QModelIndex& parent) const {
  // By Qt's convention children hang on column 0 only, so other cells of a row have none.
  if (parent.isValid() && (!container_->treeView_ || parent.column() != 0)) return QModelIndex();
  ICnrItem* p = itemAt(parent);
  // The bounds come from the list of children, which is always current; the row cache may be stale
  // until ensureRows() rebuilds it just below.
  if (row < 0 || column < 0 || column >= columnCount(parent) || row >= int(p->children.size())) return QModelIndex();
  p->ensureRows();
  return createIndex(row, column, p->rows[std::size_t(row)]);
}

QModelIndex ICnrModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return QModelIndex();
  ICnrItem* item = itemAt(child);
  if (item->parent == container_->root_.get()) return QModelIndex();
  return indexOf(item->parent);
}

int ICnrModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() && (!container_->treeView_ || parent.column() != 0)) return 0;
  return int(itemAt(parent)->children.size());
}

int ICnrModel::columnCount(const QModelIndex&) const {
  // The tree view, or a container without columns, has a single column showing the icon text.
  // data() makes the same choice, so it never looks up a column that is not there.
  if (container_->treeView_ || container_->columns_.empty()) return 1;
  return int(container_->columns_.size());
}

bool ICnrModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant ICnrModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  ICnrItem* item = itemAt(index);
  const ICnrObj* object = item->object;
  auto text = [&]() -> IString {
    if (container_->treeView_ || container_->columns_.empty()) return object->iconText();
    return container_->columns_[std::size_t(index.column())]->textOf(object);
  };
  QTreeView* view = container_->view();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return iui::shownText(text());
    case Qt::SizeHintRole: {
      int width = 0;
      if (view) width = QFontMetrics(view->font()).horizontalAdvance(iui::shownText(text())) + 8;
      return QSize(width, int(container_->rowHeight()));
    }
    case Qt::BackgroundRole:
      // The highlight follows the object's own selected state, because the glue turns Qt's
      // selection off.
      if (object->isSelected() && view) return view->palette().brush(QPalette::Highlight);
      return QVariant();
    case Qt::ForegroundRole:
      if (object->isSelected() && view) return view->palette().brush(QPalette::HighlightedText);
      return QVariant();
    case Qt::FontRole:
      if (object->isInUse() && view) {
        QFont font = view->font();
        font.setItalic(true);
        return font;
      }
      return QVariant();
    case Qt::TextAlignmentRole:
      if (!container_->treeView_ && !container_->columns_.empty()) {
        ULONG style = container_->columns_[std::size_t(index.column())]->dataStyle();
        // Right alignment wins if a column has both styles.
        if (style & IContainerColumn::dataRightAligned) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (style & IContainerColumn::dataCentered) return int(Qt::AlignCenter);
      }
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return QVariant();
  }
}

QVariant ICnrModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return QVariant();
  if (role == Qt::DisplayRole) {
    if (container_->treeView_) return iui::toQString(container_->title_);
    if (section >= 0 && std::size_t(section) < container_->columns_.size())
      return iui::toQString(container_->columns_[std::size_t(section)]->headingText());
    return QVariant();
  }
  if (role == Qt::SizeHintRole) return QSize(-1, int(container_->headingHeight()));
  return QVariant();
}

Qt::ItemFlags ICnrModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!container_->treeView_) result |= Qt::ItemNeverHasChildren;
  if (container_->isEditable(index.column())) result |= Qt::ItemIsEditable;
  return result;
}

bool ICnrModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  bool stored = false;
  // If storing throws, the exception is reported and stored stays false, so the view hears that
  // the edit was refused.
  IWindow::guarded([&] { stored = container_->storeEditedText(itemAt(index), index.column(), iui::fromQString(value.toString())); });
  return stored;
}

void ICnrModel::rowChanged(ICnrItem* item) {
  QModelIndex first = indexOf(item, 0);
  QModelIndex last = indexOf(item, std::max(0, columnCount() - 1));
  emit dataChanged(first, last);
}

// ---------------------------------------------------------------------------
// The view's in-place editing.

ICnrItem* ICnrView::itemAt(const QModelIndex& index) const {
  return index.isValid() && container_->model_ ? container_->model_->itemAt(index) : nullptr;
}

bool ICnrView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (!QTreeView::edit(index, trigger, event)) return false;
  // Every click and key passes through here; only an editor that opened
  // now begins an edit.
  if (index.isValid() && indexWidget(index) && editing_ != index) {
    // Noted before the report, so that if a handler of CN_BEGINEDIT removes the row, endEditIn()
    // finds the edit and closes it.
    editing_ = index;
    ICnrItem* item = itemAt(index);
    int column = index.column();
    IWindow::guarded([&] { container_->reportEdit(CN_BEGINEDIT, item, column); });
  }
  return true;
}

void ICnrView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // The cell is taken over and editing_ cleared before the editor closes, so a nested close finds
  // nothing to report and CN_ENDEDIT goes out once. If closing removes the row, the persistent
  // index turns invalid and nothing is reported.
  QPersistentModelIndex cell = editing_;
  editing_ = QPersistentModelIndex();
  QTreeView::closeEditor(editor, hint);
  if (!cell.isValid()) return;
  ICnrItem* item = itemAt(cell);
  int column = cell.column();
  IWindow::guarded([&] { container_->reportEdit(CN_ENDEDIT, item, column); });
}

void ICnrView::endEditIn(const QModelIndex& parent, int first, int last, bool all) {
  if (!editing_.isValid()) return;
  bool affected = all;
  // Climbs from the edited cell through its ancestors, since removing a row takes its whole
  // subtree along. With the edit in row 0 under top-level row 3 and top-level rows 2 to 4 going,
  // the first step does not match but the second finds row 3 in range.
  for (QModelIndex cell = editing_; !affected && cell.isValid(); cell = cell.parent())
    affected = cell.parent() == parent && cell.row() >= first && cell.row() <= last;
  if (!affected) return;
  // The editor is closed without committing its text here.
  if (QWidget* editor = indexWidget(editing_)) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void ICnrView::rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
  // The view would drop the editor of a removed row without closing it.
  endEditIn(parent, first, last);
  QTreeView::rowsAboutToBeRemoved(parent, first, last);
}

void ICnrView::mousePressEvent(QMouseEvent* event) {
  // Any new press calls off an edit that is still waiting for its timer.
  editTimer_.stop();
  pressed_ = QPersistentModelIndex();
  QPoint at = event->position().toPoint();
  QModelIndex index = indexAt(at);
  QModelIndex current = currentIndex();
  ICnrItem* item = itemAt(index);
  // Only a press on a row that is already current and selected can lead to an edit, so the first
  // click on a row picks it and a later one edits. This must be tested before the base class
  // handles the press, which makes the pressed row current.
  if (event->button() == Qt::LeftButton && item && state() != EditingState && visualRect(index).contains(at) &&
      current.isValid() && current.row() == index.row() && current.parent() == index.parent() &&
      item->object->isSelected())
    pressed_ = index;
  QTreeView::mousePressEvent(event);
}

void ICnrView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  if (pressed_.isValid() && indexAt(event->position().toPoint()) == pressed_ && state() != EditingState) {
    pending_ = pressed_;
    // The edit waits for the double-click interval, so that a double click can still stop it.
    editTimer_.start(QApplication::doubleClickInterval(), this);
  }
  pressed_ = QPersistentModelIndex();
}

void ICnrView::mouseDoubleClickEvent(QMouseEvent* event) {
  editTimer_.stop();
  // Forgetting the press keeps the release that ends the double click from starting the timer
  // again.
  pressed_ = QPersistentModelIndex();
  QTreeView::mouseDoubleClickEvent(event);
}

void ICnrView::timerEvent(QTimerEvent* event) {
  // The base view runs timers of its own, which must still reach it.
  if (event->timerId() != editTimer_.timerId()) {
    QTreeView::timerEvent(event);
    return;
  }
  editTimer_.stop();
  // The index is persistent, so it is invalid here if the row was removed during the wait.
  if (pending_.isValid() && state() != EditingState) edit(pending_);
  pending_ = QPersistentModelIndex();
}

void ICnrView::focusInEvent(QFocusEvent* event) {
  // Gaining the focus is no pick. A view without a current row (as after a
  // rebuild) would make its first row current, which the container would
  // take for the user's move there: the selection would leave the row that
  // was picked. The view keeps the container's cursor instead.
  ICnrViewGlue* glue = container_->glue();
  if (!glue) {
    QTreeView::focusInEvent(event);
    return;
  }
  {
    // With the flag set, the currentChanged slot ignores the row that Qt makes current. The
    // rollback restores the former value, so a focus change within an outer sync leaves the flag
    // set, and it is restored before syncCurrent() runs.
    QScopedValueRollback<bool> quiet(glue->syncing, true);
    QTreeView::focusInEvent(event);
  }
  container_->syncCurrent();
}

// ---------------------------------------------------------------------------
// The view and what the user does in it.

ICnrViewGlue::ICnrViewGlue(ICnrCtl* container, QWidget* frame) : QObject(frame), container_(container) {
  auto* view = new ICnrView(container, frame);
  view_ = view;
  // The frame must already have a layout. It is also the parent of the glue and of the view, so
  // both go with it.
  frame->layout()->addWidget(view);
  // Setting the model gives the view its selection model, so this must come before the connection
  // to currentChanged below. A later setModel() would bring another selection model without that
  // connection.
  view->setModel(container->model_);
  // The view would drop an open editor on a rebuild without closing it.
  QObject::connect(container->model_, &QAbstractItemModel::modelAboutToBeReset, view,
                   [view] { view->endEditIn(QModelIndex(), 0, 0, true); });
  // Lets Qt take one row's height for all, which holds because the size hint gives every row the
  // container's row height.
  view->setUniformRowHeights(true);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setSelectionMode(QAbstractItemView::NoSelection);
  // Qt itself opens an editor only for the edit key; the click on a picked row is timed by
  // ICnrView.
  view->setEditTriggers(QAbstractItemView::EditKeyPressed);
  view->setAutoScroll(false);
  view->setExpandsOnDoubleClick(false);
  view->setAllColumnsShowFocus(true);
  view->installEventFilter(this);
  view->viewport()->installEventFilter(this);
  // Drops on the rows arrive at the viewport, not at the window's own widget.
  container->acceptPresentationDrops(view->viewport());

  auto guarded = [](auto&& fn) { IWindow::guarded(fn); };
  // The slots below capture this by copy, as they run long after the constructor's locals are
  // gone.
  auto objectAt = [this](const QModelIndex& index) -> ICnrObj* {
    if (!index.isValid() || !container_->model_) return nullptr;
    return container_->model_->itemAt(index)->object;
  };

  QObject::connect(view, &QTreeView::expanded, this, [=, this](const QModelIndex& index) {
    if (syncing) return;
    if (ICnrObj* object = objectAt(index)) guarded([&] { container_->expand(object); });
  });
  QObject::connect(view, &QTreeView::collapsed, this, [=, this](const QModelIndex& index) {
    if (syncing) return;
    if (ICnrObj* object = objectAt(index)) guarded([&] { container_->collapse(object); });
  });
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [=, this](const QModelIndex& current, const QModelIndex&) {
                     if (syncing) return;
                     ICnrObj* object = objectAt(current);
                     if (!object) return;
                     guarded([&] {
                       container_->setCursor(object);
                       // Each step may run handlers that remove the object, so its presence is
                       // checked again before it is selected and before it is scrolled to.
                       if (container_->isSingleSelection() && container_->containsObject(object))
                         container_->setSelected(object, true);
                       if (container_->containsObject(object)) container_->scrollToObject(object);
                     });
                   });
  // A click on the row that has the cursor already (the cursor can reach a
  // row without a pick, as when a collapse moves it there) picks it too.
  QObject::connect(view, &QAbstractItemView::pressed, this, [=, this](const QModelIndex& index) {
    if (syncing) return;
    ICnrObj* object = objectAt(index);
    if (!object || !container_->isSingleSelection()) return;
    guarded([&] {
      // The press may already have moved the cursor and run handlers; if one of them moved it
      // elsewhere, the row is not picked.
      if (container_->isCursored(object)) container_->setSelected(object, true);
    });
  });
  QObject::connect(view, &QAbstractItemView::activated, this, [=, this](const QModelIndex& index) {
    ICnrObj* object = objectAt(index);
    guarded([&] {
      ICnrEnterEvent event(container_, object);
      container_->notify(event);
    });
  });
  QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [=, this](int value) {
    int amount = value - lastVertical;
    // Stored before the event goes out, so a handler that scrolls again is measured from the new
    // position. A move from 40 to 100 reports 60, and the way back -60. Scrolls made by code are
    // reported too, as syncing is not asked.
    lastVertical = value;
    if (amount == 0) return;
    guarded([&] {
      ICnrScrollEvent event(container_, true, amount);
      container_->notify(event);
    });
  });
  // A column that the user makes narrower or wider moves the last one,
  // which still reaches the viewport's right edge.
  QObject::connect(view->header(), &QHeaderView::sectionResized, this, [this](int section, int, int) {
    // The last section is left out because it is the one being refitted, and its own resizing
    // would call back here. With three columns only sections 0 and 1 lead to applyWidths(); with
    // one column none does.
    if (view_ && section + 1 < view_->header()->count()) container_->applyWidths(false, true);
  });
  QObject::connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [=, this](int value) {
    int amount = value - lastHorizontal;
    lastHorizontal = value;
    if (amount == 0) return;
    guarded([&] {
      ICnrScrollEvent event(container_, false, amount);
      container_->notify(event);
    });
  });
}

// Installed on both the view and its viewport, so the object is compared to tell them apart:
// resizes are taken from the viewport, keys from the view. A resize is only observed and still
// reaches the viewport.
bool ICnrViewGlue::eventFilter(QObject* object, QEvent* event) {
  // The last column fills a wider viewport.
  if (event->type() == QEvent::Resize && view_ && object == view_->viewport()) container_->applyWidths();
  if (event->type() == QEvent::KeyPress && object == view_.data()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1) {
      IWindow::guarded([&] {
        ICnrHelpEvent help(container_, container_->cursoredObject());
        container_->notify(help);
      });
      // F1 ends here whether or not a handler took the help event.
      return true;
    }
  }
  return false;
}
