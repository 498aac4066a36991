#pragma once
// The item model and view glue of a container. The model reads the
// container's own structure; the glue turns what the user does in the view
// into the container's operations, so that it is reported as the program's
// calls are.

#include <QAbstractItemModel>
#include <QBasicTimer>
#include <QPointer>
#include <QTreeView>

#include "platform/ui/icnrctl.h"
#include "platform/ui/private/cnritem.h"

class ICnrModel : public QAbstractItemModel {
public:
  explicit ICnrModel(ICnrCtl* container) : container_(container) {}

  QModelIndex indexOf(ICnrItem* item, int column = 0) const;
  ICnrItem* itemAt(const QModelIndex& index) const;
  // Whether an item has a row in the model (details view: top level only).
  bool isModelled(const ICnrItem* item) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // An edited text goes to the container, which stores it only when a
  // handler takes it.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // Signals for the container; wrappers for the protected ones.
  void beginInsert(const QModelIndex& parent, int row) { beginInsertRows(parent, row, row); }
  void endInsert() { endInsertRows(); }
  void beginRemove(const QModelIndex& parent, int row) { beginRemoveRows(parent, row, row); }
  void endRemove() { endRemoveRows(); }
  void beginReset() { beginResetModel(); }
  void endReset() { endResetModel(); }
  void rowChanged(ICnrItem* item);

private:
  ICnrCtl* container_;
};

// The view of a container: a tree view that reports the begin and end of an
// in-place edit, and opens the editor on a click on the row that has the
// cursor and the selection already, once no second click made it a double
// click.
class ICnrView : public QTreeView {
public:
  ICnrView(ICnrCtl* container, QWidget* parent) : QTreeView(parent), container_(container) {}
  using QTreeView::edit;
  // Ends an open edit as Escape does when its cell is in the rows from
  // `first` to `last` below `parent` or below one of them (every cell when
  // `all`), so that the end is reported while the row still exists.
  void endEditIn(const QModelIndex& parent, int first, int last, bool all = false);

protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) override;

private:
  ICnrItem* itemAt(const QModelIndex& index) const;
  ICnrCtl* container_;
  QPersistentModelIndex editing_;  // the cell whose editor is open
  QPersistentModelIndex pressed_;  // pressed on the cursored, selected row
  QPersistentModelIndex pending_;  // to be edited when the timer runs out
  QBasicTimer editTimer_;
};

class ICnrViewGlue : public QObject {
public:
  ICnrViewGlue(ICnrCtl* container, QWidget* frame);

  QTreeView* view() const { return view_.data(); }
  bool syncing = false;       // true while the container drives the view
  int lastVertical = 0;
  int lastHorizontal = 0;

protected:
  bool eventFilter(QObject* object, QEvent* event) override;

private:
  ICnrCtl* container_;
  QPointer<QTreeView> view_;
};
