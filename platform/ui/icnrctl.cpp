/*
 * Keeps a tree of items over the caller's objects and mirrors it in a Qt tree view, as an
 * expandable tree or as flat rows with columns. Each item links one object into this container and
 * the object's holders_ lists those links, so an object can stand in several containers and shares
 * its selection, in-use and expansion flags among them. Structural changes reach the view through
 * the model, row by row or, inside a batch, as one reset that flushBatch closes. Handlers run
 * synchronously from notify and dispatch and may change the container, so state is checked again
 * after them.
 */
#include "platform/ui/icnrctl.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_set>

#include "platform/ui/icnrevt.h"
#include "platform/ui/private/cnrmodel.h"
#include "platform/ui/private/cnrqt.h"
#include "platform/ui/private/qtconv.h"

namespace {

// Runs while the base class is being initialized, before any member of the container exists. The
// test comes first because Qt aborts the program when a widget is made without an application.
QWidget* makeFrame(IWindow* parent, QWidget* parentWidget) {
  if (!QCoreApplication::instance()) throw IInvalidRequest("A container needs the application to be initialized first.");
  auto* frame = new QWidget(parentWidget);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return frame;
}

// Sets a flag for the lifetime of the guard, restoring its old value.
class FlagGuard {
public:
  // The old value is kept so that guards nest: restoreViewState, called by flushBatch with the
  // flag already up, leaves it up and flushBatch lowers it. A null flag makes the guard do
  // nothing.
  FlagGuard(bool* flag) : flag_(flag), old_(flag ? *flag : false) {
    if (flag_) *flag_ = true;
  }
  ~FlagGuard() {
    if (flag_) *flag_ = old_;
  }

private:
  bool* flag_;
  bool old_;
};

}  // namespace

using iui::nextItem;
using iui::forEachItem;

// ---------------------------------------------------------------------------
// Construction and destruction.

ICnrCtl::ICnrCtl(ULONG id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, const Style& style,
                 const Attribute& attribute)
    : IWindow(id, parent, owner, makeFrame(parent, parentWidgetOf(parent))),
      style_(style),
      treeView_(!(attribute.asUnsignedLong() & detailsView)),
      root_(std::make_unique<ICnrItem>()),
      qt_(std::make_unique<ICnrQt>()) {
  model_ = new ICnrModel(this);
  qt_->glue = new ICnrViewGlue(this, widget());
  // Needs the glue made just above, since view() finds the view through it.
  configureView();
  if (!rectangle.isEmpty()) moveSizeTo(rectangle);
  // Without a parent widget the frame stays hidden, as showing it would open a top-level window.
  if (style.asUnsignedLong() & visible) widget()->setVisible(widget()->parentWidget() != nullptr);
}

ICnrCtl::~ICnrCtl() { closeContents(); }

// The order matters: the view lets go of the model first, so taking the tree apart needs no row
// reports; then the objects go or are merely unlinked, then the columns, and the model last.
void ICnrCtl::closeContents() {
  if (ICnrViewGlue* g = glue()) g->syncing = true;
  if (QTreeView* v = view()) v->setModel(nullptr);
  std::vector<ICnrObj*> objects;
  // Listed before anything is deleted, because each deletion changes the tree being walked.
  forEachItem(root_.get(), [&](ICnrItem* item) { objects.push_back(item->object); });
  if (deleteObjectsOnClose_) {
    // Each object leaves every container as it is deleted, so an object that
    // another container holds too is deleted once, here. The other
    // containers take the removals as one batch.
    std::vector<ICnrCtl*> others;
    for (ICnrObj* object : objects)
      for (const ICnrObj::Holder& h : object->holders_)
        if (h.container != this && std::find(others.begin(), others.end(), h.container) == others.end())
          others.push_back(h.container);
    for (ICnrCtl* other : others) {
      other->beginBatch();
      other->openReset();
    }
    // Deleting an object takes its descendants out of another tree that
    // holds it. Those that no container holds then, and that their
    // container would have deleted on its own close, are deleted too, so
    // that the order in which containers close loses no object.
    std::unordered_set<ICnrObj*> gone;
    for (ICnrObj* object : objects) {
      // An object may already have been deleted as an orphan of an earlier one. The set compares
      // addresses only and so must be asked before the object is touched.
      if (gone.count(object)) continue;
      std::vector<ICnrObj*> orphans;
      for (const ICnrObj::Holder& h : object->holders_)
        if (h.container != this && h.container->deleteObjectsOnClose_) {
          // The descendants have to be collected before the delete, which takes the links to them
          // out of the other tree.
          std::vector<ICnrObj*> d = h.container->descendentsOf(object);
          orphans.insert(orphans.end(), d.begin(), d.end());
        }
      gone.insert(object);
      delete object;
      for (ICnrObj* orphan : orphans) {
        // The order of the two tests counts: holders_ may be read only when the orphan is not
        // among the deleted ones.
        if (gone.count(orphan) || !orphan->holders_.empty()) continue;
        gone.insert(orphan);
        delete orphan;
      }
    }
    for (ICnrCtl* other : others) other->endBatch();
  }
  while (!root_->children.empty()) unlinkSubtree(root_->children.front());
  count_ = 0;
  cursored_ = nullptr;
  // Emptying columns_ and clearing container_ first keeps the column's destructor from calling
  // back into removeColumn during the loop.
  std::vector<IContainerColumn*> columns;
  columns.swap(columns_);
  for (IContainerColumn* column : columns) {
    column->container_ = nullptr;
    if (deleteColumnsOnClose_) delete column;
  }
  delete model_;
  // Other methods test model_ for null and then leave the model alone.
  model_ = nullptr;
}

// The glue and its view may outlive the container's widget by a moment: the
// widget reports its destruction before its children go.
ICnrViewGlue* ICnrCtl::glue() const { return qt_ ? qt_->glue.data() : nullptr; }

QTreeView* ICnrCtl::view() const {
  ICnrViewGlue* g = glue();
  return g ? g->view() : nullptr;
}

void ICnrCtl::configureView() {
  QTreeView* v = view();
  if (!v) return;
  // glue() cannot be null here, since view() has just got the view from it.
  FlagGuard guard(&glue()->syncing);
  v->setRootIsDecorated(treeView_);
  v->setItemsExpandable(treeView_);
  // The details view needs the header for its column headings; the tree view has it only when the
  // title is shown.
  v->header()->setVisible(!treeView_ || titleShown_);
  // No text is cut short: each column is as wide as its widest text
  // (applyWidths), and the horizontal scroll bar covers the rest.
  v->setTextElideMode(Qt::ElideNone);
  v->header()->setStretchLastSection(false);
  v->header()->setSectionResizeMode(treeView_ ? QHeaderView::Fixed : QHeaderView::Interactive);
  updateHeading();
}

void ICnrCtl::updateHeading() {
  QTreeView* v = view();
  if (!v) return;
  v->header()->setFixedHeight(headingHeight());
  // The lower bound of 0 keeps the last section from being -1 when there are no columns.
  if (model_) emit model_->headerDataChanged(Qt::Horizontal, 0, std::max(0, model_->columnCount() - 1));
  qt_->least.clear();
  applyWidths(true);
}

// ---------------------------------------------------------------------------
// Lookups.

ICnrItem* ICnrCtl::itemOf(const ICnrObj* object) const { return object ? object->itemIn(this) : nullptr; }

// Turns both a null object and one that this container does not hold into an exception that names
// the operation, so callers use the item, and the object itself, without a further null test.
ICnrItem* ICnrCtl::requireItem(const ICnrObj* object, const char* operation) const {
  ICnrItem* item = itemOf(object);
  if (!item)
    throw IInvalidRequest(IString(operation) + ": the container does not hold the object.");
  return item;
}

bool ICnrCtl::containsObject(const ICnrObj* object) const { return itemOf(object) != nullptr; }

ICnrObj* ICnrCtl::parentObject(const ICnrObj* object) const {
  ICnrItem* item = requireItem(object, "parentObject");
  // The root item stands for the container and has no object, so a top-level object reports no
  // parent.
  return item->parent == root_.get() ? nullptr : item->parent->object;
}

ULONG ICnrCtl::objectCount() const { return count_; }

ULONG ICnrCtl::childCount(const ICnrObj* parent) const {
  // A null parent means the top level here, as in lastChild and addObject.
  const ICnrItem* item = parent ? requireItem(parent, "childCount") : root_.get();
  return ULONG(item->children.size());
}

ICnrObj* ICnrCtl::lastChild(const ICnrObj* parent) const {
  const ICnrItem* item = parent ? requireItem(parent, "lastChild") : root_.get();
  return item->children.empty() ? nullptr : item->children.back()->object;
}

std::vector<ICnrObj*> ICnrCtl::descendentsOf(ICnrObj* object) const {
  ICnrItem* item = requireItem(object, "descendentsOf");
  std::vector<ICnrObj*> result;
  // The walk visits what is below the item, not the item itself; unlinkSubtree therefore adds its
  // own item by hand.
  forEachItem(item, [&](ICnrItem* d) { result.push_back(d->object); });
  return result;
}

std::vector<ICnrObj*> ICnrCtl::shownObjects() const {
  std::vector<ICnrObj*> result;
  // The details view is flat and shows the top level only.
  if (!treeView_) {
    for (ICnrItem* item : root_->children)
      if (!item->hidden) result.push_back(item->object);
    return result;
  }
  ICnrItem* item = root_->children.empty() ? nullptr : root_->children.front();
  while (item) {
    // A hidden or collapsed object closes its whole subtree: the step to the next item then skips
    // the children.
    bool open = item->object->isExpanded() && !item->hidden;
    if (!item->hidden) result.push_back(item->object);
    item = nextItem(item, root_.get(), !open);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Batches: while drawing is off, or for operations that touch many rows,
// the model is reset once instead of reporting every row, and the view's
// state (expansion, hidden rows, current row) is restored afterwards.

void ICnrCtl::beginBatch() { ++batch_; }

void ICnrCtl::endBatch() {
  // Batches nest, and the outermost end flushes. With both setRefreshOff and disableUpdate in
  // force batch_ is 2, and the first end leaves it at 1. An end without a begin does nothing.
  if (batch_ > 0 && --batch_ == 0) flushBatch();
}

void ICnrCtl::openReset() {
  // The reset is opened by the first change that needs it, so a batch without changes costs the
  // view nothing. Further calls in the same batch find it open and return.
  if (resetOpen_ || !model_) return;
  // The flag stays up for as long as the reset is open; flushBatch lowers it.
  if (ICnrViewGlue* g = glue()) g->syncing = true;
  model_->beginReset();
  resetOpen_ = true;
}

void ICnrCtl::flushBatch() {
  // This may run while batch_ is still above zero, as scrolling and switching views do; the next
  // modelled change in the batch then opens a new reset.
  if (!resetOpen_) return;
  model_->endReset();
  // Must be cleared before the state is restored, because syncCurrent returns at once while a
  // reset is open.
  resetOpen_ = false;
  restoreViewState();
  if (ICnrViewGlue* g = glue()) g->syncing = false;
}

void ICnrCtl::restoreViewState() {
  QTreeView* v = view();
  if (!v) return;
  FlagGuard guard(&glue()->syncing);
  // A model reset makes the view forget which rows were expanded or hidden. The objects' expanded
  // flags and the items' hidden flags are the lasting record, and both are applied again from
  // here.
  if (treeView_) {
    forEachItem(root_.get(), [&](ICnrItem* item) {
      if (item->object->isExpanded() && !item->children.empty()) v->expand(model_->indexOf(item));
    });
  }
  // The count spares a walk through the whole tree when nothing is hidden.
  if (hiddenCount_ > 0) {
    forEachItem(root_.get(), [&](ICnrItem* item) {
      if (item->hidden && model_->isModelled(item))
        v->setRowHidden(item->parent->rowOf(item), model_->indexOf(item->parent), true);
    });
  }
  syncCurrent();
  // A reset keeps the sizes of the view's sections while their number stays.
  applyWidths();
}

void ICnrCtl::syncExpansion(ICnrItem* item) {
  QTreeView* v = view();
  // Nothing is lost by returning during a reset: restoreViewState reads the same flag once the
  // reset closes.
  if (!v || !treeView_ || resetOpen_) return;
  FlagGuard guard(&glue()->syncing);
  QModelIndex index = model_->indexOf(item);
  if (item->object->isExpanded())
    v->expand(index);
  else
    v->collapse(index);
}

void ICnrCtl::syncCurrent() {
  QTreeView* v = view();
  if (!v || resetOpen_ || !v->selectionModel()) return;
  ICnrItem* item = itemOf(cursored_);
  // An object that the current view does not model, such as a nested one in the details view,
  // gives an invalid index, which leaves the view without a current row.
  QModelIndex index = item && model_->isModelled(item) ? model_->indexOf(item) : QModelIndex();
  if (v->selectionModel()->currentIndex() == index) return;
  // The view's own reaction to a new current row would lay out every row;
  // the old and new rows are simply redrawn instead.
  QSignalBlocker blocker(v->selectionModel());
  // NoUpdate leaves the view's own selection alone; what is selected is recorded in the objects'
  // selected_ flags.
  v->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  v->viewport()->update();
}

void ICnrCtl::redrawRows(ICnrObj* object) {
  // The flags drawn in a row are shared by the containers holding the object, so each of them
  // redraws its own row.
  for (const ICnrObj::Holder& h : object->holders_) h.container->refreshObject(h.item, false, false);
}

void ICnrCtl::refreshObject(ICnrItem* item, bool immediate, bool textChanged) {
  if (textChanged) remeasureRow(item);
  // No single row may be reported inside an open reset, which makes the view read all its rows
  // anew in the end.
  if (!model_ || resetOpen_ || !model_->isModelled(item)) return;
  if (!item->parent->rowsValid) {
    // Finding the row would renumber all its siblings; redrawing the rows
    // in view is cheaper.
    if (QTreeView* v = view()) immediate ? v->viewport()->repaint() : v->viewport()->update();
    return;
  }
  model_->rowChanged(item);
  if (immediate)
    if (QTreeView* v = view()) v->viewport()->repaint();
}

// ---------------------------------------------------------------------------
// Adding and removing.

void ICnrCtl::insertItem(ICnrObj* object, ICnrItem* parent, ICnrItem* after, bool atEnd) {
  // There are three places to insert: at the end when atEnd is set, behind the given item, or in
  // front of all children when `after` is null. An `after` item must be a child of the same
  // parent, or its list position would belong to another list.
  auto item = std::make_unique<ICnrItem>();
  item->object = object;
  item->parent = parent;
  // In the details view a nested item is no row of the model, so it is linked without any report.
  bool modelled = model_ && (treeView_ || parent == root_.get());
  if (modelled && batch_ > 0) openReset();
  // True when this one row is reported by itself, false when an open reset covers it.
  bool fine = modelled && !resetOpen_;
  auto position = atEnd ? parent->children.end() : after ? std::next(after->self) : parent->children.begin();
  bool append = position == parent->children.end();
  int row = 0;
  if (fine) {
    // The model must hear the final row before the item is linked. Appending to 3 children gives
    // row 3; inserting behind row 1 gives row 2.
    row = append ? int(parent->children.size()) : after ? parent->rowOf(after) + 1 : 0;
    if (ICnrViewGlue* g = glue()) g->syncing = true;
    model_->beginInsert(model_->indexOf(parent), row);
  }
  // From here the tree owns the item through plain pointers, until unlinkSubtree deletes it. The
  // item remembers its own list position in self, so it can later be erased or stepped from
  // without a search.
  ICnrItem* raw = item.release();
  raw->self = parent->children.insert(position, raw);
  // The cached row numbers survive an append, which only adds one at the end. An insertion
  // elsewhere shifts the later rows, so the cache is marked invalid instead.
  if (append && parent->rowsValid) {
    raw->row = int(parent->rows.size());
    parent->rows.push_back(raw);
  } else {
    parent->rowsValid = false;
  }
  object->holders_.push_back({this, raw});
  ++count_;
  if (fine) {
    model_->endInsert();
    if (ICnrViewGlue* g = glue()) g->syncing = false;
  }
  if (isItemShown(raw)) {
    setCounted(raw, true);
    applyWidths();
  }
  // The object can arrive already expanded, as the flag is its own and may have been set through
  // another container.
  if (object->isExpanded()) syncExpansion(raw);
}

// Takes the item and all below it out of the tree and deletes the items, not the objects. The
// model is not told: callers bracket the call with a removal or a reset, or have already detached
// the view.
void ICnrCtl::unlinkSubtree(ICnrItem* item) {
  // Every object of the subtree leaves this container.
  std::vector<ICnrItem*> items{item};
  forEachItem(item, [&](ICnrItem* d) { items.push_back(d); });
  for (ICnrItem* d : items) {
    auto& holders = d->object->holders_;
    holders.erase(std::remove_if(holders.begin(), holders.end(),
                                 [&](const ICnrObj::Holder& h) { return h.container == this; }),
                  holders.end());
    if (cursored_ == d->object) cursored_ = nullptr;
    if (d->hidden) --hiddenCount_;
    setCounted(d, false);
    --count_;
  }
  ICnrItem* parent = item->parent;
  // Removing the last row leaves the numbers of the others right, so the cache can stay; any other
  // removal shifts them.
  if (parent->rowsValid && !parent->rows.empty() && parent->rows.back() == item)
    parent->rows.pop_back();
  else
    parent->rowsValid = false;
  parent->children.erase(item->self);
  // The items go last, since the steps above still read their links and their list position.
  for (ICnrItem* d : items) delete d;
}

void ICnrCtl::detachSubtree(ICnrItem* item) {
  bool modelled = model_ && model_->isModelled(item);
  if (modelled && batch_ > 0) openReset();
  bool fine = modelled && !resetOpen_;
  if (fine) {
    if (ICnrViewGlue* g = glue()) g->syncing = true;
    // The row has to be asked for before the unlinking, which destroys the item and its place
    // among the siblings.
    model_->beginRemove(model_->indexOf(item->parent), item->parent->rowOf(item));
  }
  unlinkSubtree(item);
  if (fine) {
    model_->endRemove();
    if (ICnrViewGlue* g = glue()) g->syncing = false;
    // The view may pick another current row by itself when rows go, so it is set back to the
    // container's cursor. In a batch, restoreViewState does this.
    syncCurrent();
  }
  applyWidths();
}

ICnrCtl& ICnrCtl::addObject(const ICnrObj* newObject, ICnrObj* parent) {
  auto* object = const_cast<ICnrObj*>(newObject);
  if (!object) throw IInvalidParameter("addObject: no object given.");
  // The container may delete its objects, on close or in deleteAllObjects, so they must come from
  // new. All checks stand before the insertion, and a throw leaves the container unchanged.
  if (!object->isRecordAllocated()) throw IInvalidRequest("addObject: the object was not made with new.");
  if (containsObject(object)) throw IInvalidRequest("addObject: the container holds the object already.");
  ICnrItem* parentItem = parent ? requireItem(parent, "addObject") : root_.get();
  insertItem(object, parentItem, nullptr, true);
  return *this;
}

ICnrCtl& ICnrCtl::addObjectAfter(const ICnrObj* newObject, const ICnrObj* after, ICnrObj* parent) {
  auto* object = const_cast<ICnrObj*>(newObject);
  if (!object) throw IInvalidParameter("addObjectAfter: no object given.");
  if (!object->isRecordAllocated()) throw IInvalidRequest("addObjectAfter: the object was not made with new.");
  if (containsObject(object)) throw IInvalidRequest("addObjectAfter: the container holds the object already.");
  ICnrItem* parentItem = parent ? requireItem(parent, "addObjectAfter") : root_.get();
  ICnrItem* afterItem = nullptr;
  if (after) {
    afterItem = requireItem(after, "addObjectAfter");
    // A null parent means the top level, so inserting after a nested object requires naming its
    // parent as well.
    if (afterItem->parent != parentItem)
      throw IInvalidRequest("addObjectAfter: the object to insert after has another parent.");
  }
  insertItem(object, parentItem, afterItem, false);
  return *this;
}

ICnrCtl& ICnrCtl::removeObject(ICnrObj* object, bool fromAll) {
  // Unlike most operations here, a null object or one that the container does not hold is passed
  // over without an exception.
  if (!object) return *this;
  if (fromAll) {
    for (ICnrCtl* container : object->containers())
      if (container->containsObject(object)) container->removeObject(object, false);
    return *this;
  }
  ICnrItem* item = itemOf(object);
  if (!item) return *this;
  detachSubtree(item);
  return *this;
}

ICnrCtl& ICnrCtl::removeObjectAt(ObjectCursor& cursor) {
  ICnrObj* object = cursor.current();
  ICnrItem* item = itemOf(object);
  if (!item) throw IInvalidRequest("removeObjectAt: the cursor is not on an object of the container.");
  // The object that follows, past the subtree that leaves with the object.
  ICnrObj* next = cursor.nextAfter(item, true);
  // The successor had to be found first, as this call deletes the item that the cursor's step
  // starts from.
  removeObject(object, false);
  cursor.current_ = next && cursor.container_->containsObject(next) ? next : nullptr;
  return *this;
}

ICnrCtl& ICnrCtl::removeObjectAt(TextCursor& cursor) {
  ICnrObj* object = cursor.current();
  ICnrItem* item = itemOf(object);
  if (!item) throw IInvalidRequest("removeObjectAt: the cursor is not on an object of the container.");
  ICnrObj* next = cursor.cursor_.nextAfter(item, true);
  // The first step passed over the whole subtree; from there the search goes item by item,
  // children included, until an object matches. All of it happens before the removal, while the
  // links still exist.
  while (next && !cursor.matches(next)) {
    ICnrItem* nextItemOf = itemOf(next);
    next = nextItemOf ? cursor.cursor_.nextAfter(nextItemOf, false) : nullptr;
  }
  removeObject(object, false);
  cursor.cursor_.current_ = next && containsObject(next) ? next : nullptr;
  return *this;
}

ICnrCtl& ICnrCtl::removeSelectedObjects() {
  // The selection is collected first, since removing objects during the walk would take the
  // current object from under the cursor. In the tree view the first selected object is enough.
  std::vector<ICnrObj*> selected;
  ObjectCursor cursor(*this, ObjectCursor::selectedObjects);
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
    selected.push_back(cursor.current());
    if (treeView_) break;
  }
  // Removing a selected parent takes its descendants along, so a selected child may already be
  // gone from the container when its turn comes.
  for (ICnrObj* object : selected)
    if (containsObject(object)) removeObject(object, false);
  return *this;
}

ICnrCtl& ICnrCtl::removeAllObjects() {
  if (root_->children.empty()) return *this;
  // If a batch has already opened a reset, the removal goes into it and flushBatch closes it;
  // otherwise this call opens and closes its own.
  bool ownReset = model_ && !resetOpen_;
  if (model_) {
    if (ICnrViewGlue* g = glue()) g->syncing = true;
    if (!resetOpen_) model_->beginReset();
  }
  while (!root_->children.empty()) unlinkSubtree(root_->children.front());
  // An empty row cache is a valid one, so the next append can extend it directly.
  root_->rows.clear();
  root_->rowsValid = true;
  cursored_ = nullptr;
  if (ownReset) {
    model_->endReset();
    restoreViewState();
    if (ICnrViewGlue* g = glue()) g->syncing = false;
  }
  return *this;
}

ICnrCtl& ICnrCtl::deleteAllObjects() {
  std::vector<ICnrObj*> objects;
  forEachItem(root_.get(), [&](ICnrItem* item) { objects.push_back(item->object); });
  removeAllObjects();
  // Objects that another container still holds are left alive.
  for (ICnrObj* object : objects)
    if (object->holders_.empty()) delete object;
  return *this;
}

// ---------------------------------------------------------------------------
// Notifications and emphasis.

void ICnrCtl::notify(IEvent& event) { dispatch(event); }

void ICnrCtl::reportEmphasis(ICnrObj* object, ULONG attribute) {
  ICnrEmphasisEvent event(this, object, attribute);
  notify(event);
}

ICnrCtl& ICnrCtl::setSelected(ICnrObj* object, bool select) {
  requireItem(object, "setSelected");
  // Without a change there is no event, so a handler that sets the same state again does not loop.
  if (object->selected_ == select) return *this;
  if (select && isSingleSelection()) {
    // Selection belongs to the object, so a pick deselects every other
    // object of each container that holds this one, shown or not: a row
    // that another container alone holds (hidden here) cannot stay picked
    // beside it. Each deselection is reported by this container when it
    // holds the object, else by the container where it was found.
    std::vector<std::pair<ICnrObj*, ICnrCtl*>> others;
    // An object held by several of the containers would be met several times; the set queues it
    // once.
    std::unordered_set<ICnrObj*> seen;
    for (ICnrCtl* holder : object->containers())
      forEachItem(holder->root_.get(), [&](ICnrItem* item) {
        ICnrObj* other = item->object;
        if (other->selected_ && other != object && seen.insert(other).second)
          others.emplace_back(other, containsObject(other) ? this : holder);
      });
    for (const auto& [other, reporter] : others) {
      // The reports run handlers, which may deselect or remove objects that are still queued, so
      // both conditions are tested again.
      if (!other->selected_ || !reporter->containsObject(other)) continue;
      other->selected_ = false;
      redrawRows(other);
      reporter->reportEmphasis(other, CRA_SELECTED);
    }
    // A handler may also have removed the object meanwhile, or selected it, in which case that
    // call has reported it. With A selected and B picked, A is cleared and reported first, then B
    // is set and reported.
    if (!containsObject(object) || object->selected_) return *this;
  }
  object->selected_ = select;
  redrawRows(object);
  reportEmphasis(object, CRA_SELECTED);
  return *this;
}

bool ICnrCtl::isSelected(const ICnrObj* object) const {
  requireItem(object, "isSelected");
  return object->selected_;
}

ICnrCtl& ICnrCtl::setInUse(ICnrObj* object, bool inUse) {
  requireItem(object, "setInUse");
  if (object->inUse_ == inUse) return *this;
  // The flag belongs to the object and so counts in each container that holds it, but only this
  // container reports the change.
  object->inUse_ = inUse;
  object->refresh();
  reportEmphasis(object, CRA_INUSE);
  return *this;
}

bool ICnrCtl::isInUse(const ICnrObj* object) const {
  requireItem(object, "isInUse");
  return object->inUse_;
}

ICnrCtl& ICnrCtl::setCursor(ICnrObj* object) {
  requireItem(object, "setCursor");
  if (cursored_ == object) return *this;
  ICnrObj* old = cursored_;
  // The cursor belongs to the container, unlike the selection. It changes before either report, so
  // a handler that calls isCursored gets false for the old object and true for the new one.
  cursored_ = object;
  syncCurrent();
  if (old) reportEmphasis(old, CRA_CURSORED);
  reportEmphasis(object, CRA_CURSORED);
  return *this;
}

bool ICnrCtl::isCursored(const ICnrObj* object) const {
  requireItem(object, "isCursored");
  return cursored_ == object;
}

// ---------------------------------------------------------------------------
// In-place editing.

bool ICnrCtl::isEditable(int column) const {
  // The tree view edits the icon text, its only column; in the details view the column itself must
  // allow updates.
  if (treeView_) return column == 0;
  IContainerColumn* edited = editedColumn(column);
  return edited && edited->isDataUpdatable();
}

IContainerColumn* ICnrCtl::editedColumn(int column) const {
  // A null result stands for the icon text in the tree view. The test for a negative column must
  // come before the conversion to an unsigned size.
  if (treeView_ || column < 0 || std::size_t(column) >= columns_.size()) return nullptr;
  return columns_[std::size_t(column)];
}

void ICnrCtl::reportEdit(USHORT notification, ICnrItem* item, int column) {
  if (!item || !item->object) return;
  ICnrEditEvent event(this, notification, item->object, editedColumn(column));
  notify(event);
}

bool ICnrCtl::storeEditedText(ICnrItem* item, int column, const IString& text) {
  if (!item || !item->object || !isEditable(column)) return false;
  ICnrObj* object = item->object;
  IContainerColumn* edited = editedColumn(column);
  // Text that did not change is not offered to the handlers at all.
  if ((edited ? edited->textOf(object) : object->iconText()) == text) return false;
  ICnrEditEvent event(this, CN_REALLOCPSZ, object, edited, text);
  // Unanswered, the edit is not stored.
  if (!dispatch(event) || !containsObject(object)) return false;
  if (edited) {
    // storeTextOf only overwrites the string in the object, so the refresh has to follow.
    edited->storeTextOf(object, text);
    object->refresh();
  } else {
    object->setIconText(text);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Expansion.

void ICnrCtl::setExpanded(ICnrObj* object, bool expanded) {
  object->expanded_ = expanded;
  // A copy, because handlers run by the cursor moves below may add the object to containers or
  // remove it, which would alter the list during the loop.
  std::vector<ICnrObj::Holder> holders(object->holders_);
  for (const ICnrObj::Holder& h : holders) {
    h.container->syncExpansion(h.item);
    h.container->recountSubtree(h.item);
    h.container->applyWidths();
    h.container->refreshObject(h.item, false, false);
  }
  // The cursor does not stay on a row that the collapse hid: it moves to
  // the collapsed row, reported as any cursor move is, before the collapse
  // itself is reported.
  if (!expanded)
    for (const ICnrObj::Holder& h : holders) h.container->cursorToCollapsed(object);
  // The expansion changed in all the holding containers, but the event comes once, from the
  // container that was asked.
  ICnrTreeEvent event(this, object, expanded);
  notify(event);
}

// Tells whether the item has a row that scrolling could reach, not whether it is in sight. In the
// tree view one hidden or collapsed ancestor is enough to say no; in the details view a nested
// item has no row.
bool ICnrCtl::isItemShown(const ICnrItem* item) const {
  if (item->hidden) return false;
  if (!treeView_) return item->parent == root_.get();
  for (const ICnrItem* p = item->parent; p != root_.get(); p = p->parent)
    if (p->hidden || !p->object->isExpanded()) return false;
  return true;
}

void ICnrCtl::cursorToCollapsed(ICnrObj* object) {
  ICnrItem* item = itemOf(object);
  ICnrItem* cursored = itemOf(cursored_);
  // Nothing moves when the cursor is on the collapsed row itself, or when that row is not shown
  // either and so could not take the cursor.
  if (!item || !cursored || cursored == item || !isItemShown(item)) return;
  for (const ICnrItem* p = cursored->parent; p != root_.get(); p = p->parent)
    if (p == item) {
      setCursor(object);
      return;
    }
}

ICnrCtl& ICnrCtl::expand(ICnrObj* object) {
  requireItem(object, "expand");
  if (!object->expanded_) setExpanded(object, true);
  return *this;
}

ICnrCtl& ICnrCtl::collapse(ICnrObj* object) {
  requireItem(object, "collapse");
  if (object->expanded_) setExpanded(object, false);
  return *this;
}

bool ICnrCtl::isExpanded(const ICnrObj* object) const {
  requireItem(object, "isExpanded");
  return object->expanded_;
}

ICnrCtl& ICnrCtl::expandTree() {
  // The candidates are listed first because each expansion runs handlers, which may change the
  // tree; every candidate is then tested again before its turn.
  std::vector<ICnrObj*> objects;
  forEachItem(root_.get(), [&](ICnrItem* item) {
    if (!item->object->expanded_ && !item->children.empty()) objects.push_back(item->object);
  });
  if (objects.empty()) return *this;
  beginBatch();
  // Opened by hand, as changing expansion does not open a reset: otherwise the view would follow
  // every single expansion. The details view shows no expansion and needs none.
  if (treeView_) openReset();
  try {
    for (ICnrObj* object : objects) {
      ICnrItem* item = itemOf(object);
      if (item && !object->expanded_ && !item->children.empty()) setExpanded(object, true);
    }
  } catch (...) {
    // An exception from a handler must not leave the batch open, or the view would stay in its
    // reset.
    endBatch();
    throw;
  }
  endBatch();
  return *this;
}

ICnrCtl& ICnrCtl::collapseTree() {
  std::vector<ICnrObj*> objects;
  forEachItem(root_.get(), [&](ICnrItem* item) {
    // Childless objects are taken too when their flag is set, so that a child added later does not
    // appear under an expanded parent.
    if (item->object->expanded_) objects.push_back(item->object);
  });
  if (objects.empty()) return *this;
  beginBatch();
  if (treeView_) openReset();
  try {
    for (ICnrObj* object : objects)
      if (containsObject(object) && object->expanded_) setExpanded(object, false);
  } catch (...) {
    endBatch();
    throw;
  }
  endBatch();
  return *this;
}

ICnrCtl& ICnrCtl::showObject(ICnrObj* object, bool show) {
  ICnrItem* item = requireItem(object, "showObject");
  if (item->hidden == !show) return *this;
  // Hiding belongs to the item and so to this container alone; other containers go on showing the
  // object.
  item->hidden = !show;
  show ? --hiddenCount_ : ++hiddenCount_;
  QTreeView* v = view();
  // If the view cannot be told now, the item's flag is enough: restoreViewState applies it after
  // the reset or on a switch of views.
  if (v && !resetOpen_ && model_->isModelled(item)) {
    FlagGuard guard(&glue()->syncing);
    v->setRowHidden(item->parent->rowOf(item), model_->indexOf(item->parent), !show);
  }
  recountSubtree(item);
  applyWidths();
  return *this;
}

bool ICnrCtl::isObjectShown(const ICnrObj* object) const { return !requireItem(object, "isObjectShown")->hidden; }

// ---------------------------------------------------------------------------
// Scrolling.

ICnrCtl& ICnrCtl::scrollVertically(LONG pixels) {
  // A pending reset is closed first, since the scroll bar's range follows from the rows that the
  // view knows.
  flushBatch();
  if (QTreeView* v = view()) {
    QScrollBar* bar = v->verticalScrollBar();
    bar->setValue(bar->value() + int(pixels));
  }
  return *this;
}

ICnrCtl& ICnrCtl::scrollHorizontally(LONG pixels) {
  flushBatch();
  if (QTreeView* v = view()) {
    QScrollBar* bar = v->horizontalScrollBar();
    bar->setValue(bar->value() + int(pixels));
  }
  return *this;
}

ICnrCtl& ICnrCtl::scrollToObject(const ICnrObj* object) {
  ICnrItem* item = requireItem(object, "scrollToObject");
  flushBatch();
  QTreeView* v = view();
  if (!v || !model_->isModelled(item)) return *this;
  // Only vertically, as little as brings the row into view: the horizontal
  // position is the user's, and a click on a cell right of the first column
  // must not move that cell away from under the pointer.
  QRect rect = v->visualRect(model_->indexOf(item));
  // A row inside a collapsed parent has no rectangle, and there is nothing to scroll to.
  if (!rect.isValid()) return *this;
  QScrollBar* bar = v->verticalScrollBar();
  int height = v->viewport()->height();
  // With a viewport of 200 and a row from 210 to 229, min(210, 30) scrolls by 30 and the row ends
  // at the lower edge. For a row taller than the viewport the minimum is its top, so its beginning
  // comes into view.
  if (rect.top() < 0)
    bar->setValue(bar->value() + rect.top());
  else if (rect.bottom() >= height)
    bar->setValue(bar->value() + std::min(rect.top(), rect.bottom() - height + 1));
  return *this;
}

LONG ICnrCtl::verticalScrollPosition() const {
  QTreeView* v = view();
  return v ? LONG(v->verticalScrollBar()->value()) : 0;
}

// ---------------------------------------------------------------------------
// Views.

ICnrCtl& ICnrCtl::showTreeTextView() {
  if (treeView_) return *this;
  // Model resets do not nest, so one left open by a batch is closed before the next begins.
  flushBatch();
  if (model_) model_->beginReset();
  // The switch stands between the two reset calls because it decides which items the model has as
  // rows.
  treeView_ = true;
  if (model_) model_->endReset();
  configureView();
  restoreViewState();
  remeasureAll();
  return *this;
}

ICnrCtl& ICnrCtl::showDetailsView() {
  if (!treeView_) return *this;
  flushBatch();
  if (model_) model_->beginReset();
  // As in showTreeTextView, the kind of view may change only inside the reset.
  treeView_ = false;
  if (model_) model_->endReset();
  configureView();
  restoreViewState();
  remeasureAll();
  return *this;
}

ICnrCtl& ICnrCtl::showTitle(bool show) {
  titleShown_ = show;
  configureView();
  return *this;
}

ICnrCtl& ICnrCtl::setTitle(const IString& title) {
  title_ = title;
  updateHeading();
  return *this;
}

ICnrCtl& ICnrCtl::setLineSpacing(LONG pixels) {
  if (pixels < 0) throw IInvalidParameter("setLineSpacing: the spacing cannot be negative.");
  lineSpacing_ = pixels;
  // The pair of layout signals makes the view lay out its rows again, which is how it picks up the
  // new height.
  if (model_ && !resetOpen_ && !root_->children.empty()) {
    emit model_->layoutAboutToBeChanged();
    emit model_->layoutChanged();
  }
  return *this;
}

LONG ICnrCtl::rowHeight() const {
  QTreeView* v = view();
  QFontMetrics metrics(v ? v->font() : (widget() ? widget()->font() : QApplication::font()));
  // The line spacing counts in the details view only. A font 16 pixels high gives tree rows of 26
  // pixels.
  return LONG(metrics.height()) + (treeView_ ? 10 : lineSpacing_);
}

LONG ICnrCtl::headingHeight() const {
  QTreeView* v = view();
  QFontMetrics metrics(v ? v->font() : (widget() ? widget()->font() : QApplication::font()));
  return LONG(metrics.height()) + 8;
}

// ---------------------------------------------------------------------------
// Columns.

ICnrCtl& ICnrCtl::addColumn(const IContainerColumn* column, const IContainerColumn* after) {
  auto* c = const_cast<IContainerColumn*>(column);
  if (!c) throw IInvalidParameter("addColumn: no column given.");
  // A column points back to a single container, so it must be removed from one before another
  // takes it.
  if (c->container_) throw IInvalidRequest("addColumn: the column belongs to a container already.");
  // Without a column to go after, the new one is appended.
  auto position = columns_.end();
  if (after) {
    position = std::find(columns_.begin(), columns_.end(), after);
    if (position == columns_.end()) throw IInvalidRequest("addColumn: the column to add after is not in the container.");
    ++position;
  }
  flushBatch();
  if (model_) model_->beginReset();
  columns_.insert(position, c);
  c->container_ = this;
  if (model_) model_->endReset();
  restoreViewState();
  remeasureAll();
  updateHeading();
  return *this;
}

ICnrCtl& ICnrCtl::removeColumn(IContainerColumn* column) {
  // A column that is not here is ignored. The column is released, not deleted, and its destructor
  // comes through here as well.
  auto position = std::find(columns_.begin(), columns_.end(), column);
  if (position == columns_.end()) return *this;
  flushBatch();
  if (model_) model_->beginReset();
  columns_.erase(position);
  column->container_ = nullptr;
  if (model_) model_->endReset();
  restoreViewState();
  remeasureAll();
  return *this;
}

// ---------------------------------------------------------------------------
// Drawing.

ICnrCtl& ICnrCtl::setRefreshOff() {
  // The flag keeps repeated calls from stacking up: two calls to turn drawing off are undone by
  // one to turn it on.
  if (refreshOff_) return *this;
  refreshOff_ = true;
  if (QTreeView* v = view()) v->setUpdatesEnabled(false);
  beginBatch();
  return *this;
}

ICnrCtl& ICnrCtl::setRefreshOn(bool refreshNow) {
  if (!refreshOff_) return *this;
  refreshOff_ = false;
  // The batch ends before updates are allowed again, so the first painting shows the finished
  // rows.
  endBatch();
  if (QTreeView* v = view()) v->setUpdatesEnabled(true);
  if (refreshNow) refresh(false);
  return *this;
}

ICnrCtl& ICnrCtl::refresh(bool immediate) {
  refresh(immediate ? IWindow::immediate : IWindow::paintAll);
  return *this;
}

IWindow& ICnrCtl::refresh(RefreshType type) {
  IWindow::refresh(type);
  if (QTreeView* v = view()) {
    if (type == IWindow::immediate)
      v->viewport()->repaint();
    else
      v->viewport()->update();
  }
  return *this;
}

IWindow& ICnrCtl::disableUpdate() {
  // This switch has a flag of its own, apart from refreshOff_, so each of the two holds at most
  // one batch level and they can be undone in either order.
  if (!updateOff_) {
    updateOff_ = true;
    beginBatch();
  }
  return IWindow::disableUpdate();
}

IWindow& ICnrCtl::enableUpdate(bool enable) {
  if (!enable) return disableUpdate();
  if (updateOff_) {
    updateOff_ = false;
    endBatch();
  }
  return IWindow::enableUpdate(true);
}

// ---------------------------------------------------------------------------
// Fonts and colours.

void ICnrCtl::applyFont(const IFont& font) {
  // The base class goes first, so that the measuring below finds the new font in place.
  IWindow::applyFont(font);
  // Every shown row is measured in the new font; no row is redrawn for it.
  remeasureAll();
  updateHeading();
  if (model_ && !resetOpen_ && !root_->children.empty()) {
    emit model_->layoutAboutToBeChanged();
    emit model_->layoutChanged();
  }
}

IColor ICnrCtl::queryColor(IWindow::ColorArea area) const {
  QTreeView* v = view();
  if (!v) return IWindow::queryColor(area);
  // Item views paint their background with the Base role rather than Window, so that is the role
  // read here and set in applyColor.
  return iui::fromQColor(v->palette().color(area == IWindow::background ? QPalette::Base : QPalette::Text));
}

void ICnrCtl::applyColor(IWindow::ColorArea area, const IColor& color) {
  IWindow::applyColor(area, color);
  if (QTreeView* v = view()) {
    QPalette palette = v->palette();
    palette.setColor(area == IWindow::background ? QPalette::Base : QPalette::Text, iui::toQColor(color));
    v->setPalette(palette);
  }
}

IColor ICnrCtl::color(ColorArea area) const {
  switch (area) {
    case foreground: return queryColor(IWindow::foreground);
    case background: return queryColor(IWindow::background);
    default: break;
  }
  // The two highlight colours have no counterpart in IWindow and live in the view's palette alone.
  QTreeView* v = view();
  if (!v) return IColor(IColor::black);
  return iui::fromQColor(v->palette().color(area == highlightBackground ? QPalette::Highlight : QPalette::HighlightedText));
}

ICnrCtl& ICnrCtl::setColor(ColorArea area, const IColor& newColor) {
  switch (area) {
    case foreground: changeColor(IWindow::foreground, newColor); return *this;
    case background: changeColor(IWindow::background, newColor); return *this;
    default: break;
  }
  QTreeView* v = view();
  if (!v || color(area) == newColor) return *this;
  QPalette palette = v->palette();
  palette.setColor(area == highlightBackground ? QPalette::Highlight : QPalette::HighlightedText, iui::toQColor(newColor));
  v->setPalette(palette);
  return *this;
}

// ---------------------------------------------------------------------------
// Cursors.

ICnrCtl::ObjectCursor::ObjectCursor(const ICnrCtl& container) : ObjectCursor(container, allObjects, nullptr) {}

ICnrCtl::ObjectCursor::ObjectCursor(const ICnrCtl& container, Kind kind, const ICnrObj* object)
    : container_(&container), kind_(kind), scope_(object) {}

ICnrCtl::ObjectCursor::ObjectCursor(const ICnrCtl& container, const ICnrObj* parent, bool immediateChildrenOnly)
    : container_(&container), kind_(immediateChildrenOnly ? childrenOf : descendentsOf), scope_(parent) {}

ICnrObj* ICnrCtl::ObjectCursor::firstFrom(const ICnrItem* scope) const {
  // The scope itself is not a candidate. A null scope, from an object that the container no longer
  // holds, yields nothing.
  if (!scope || scope->children.empty()) return nullptr;
  ICnrItem* item = scope->children.front();
  if (kind_ == selectedObjects) {
    while (item && !item->object->isSelected()) item = nextItem(item, scope, false);
  }
  return item ? item->object : nullptr;
}

ICnrObj* ICnrCtl::ObjectCursor::nextAfter(const ICnrItem* item, bool skipChildren) const {
  // The step starts from the given item rather than from current_, which lets removeObjectAt look
  // ahead before it removes. The walk stays below the scope object, or covers the whole container
  // when there is none.
  const ICnrItem* scope = (kind_ == childrenOf || kind_ == descendentsOf) && scope_
                              ? container_->itemOf(scope_)
                              : container_->root_.get();
  if (!scope) return nullptr;
  ICnrItem* it = const_cast<ICnrItem*>(item);
  // Siblings only, so skipping the children makes no difference here.
  if (kind_ == childrenOf) {
    auto next = std::next(it->self);
    return next != it->parent->children.end() ? (*next)->object : nullptr;
  }
  ICnrItem* next = nextItem(it, scope, skipChildren);
  if (kind_ == selectedObjects)
    while (next && !next->object->isSelected()) next = nextItem(next, scope, false);
  return next ? next->object : nullptr;
}

bool ICnrCtl::ObjectCursor::setToFirst() {
  const ICnrItem* scope = container_->root_.get();
  if ((kind_ == childrenOf || kind_ == descendentsOf) && scope_) scope = container_->itemOf(scope_);
  current_ = firstFrom(scope);
  return isValid();
}

bool ICnrCtl::ObjectCursor::setToNext() {
  ICnrItem* item = container_->itemOf(current_);
  // If the current object has left the container, there is no place to continue from and the walk
  // ends.
  current_ = item ? nextAfter(item, false) : nullptr;
  return isValid();
}

ICnrCtl::TextCursor::TextCursor(const ICnrCtl& container, const IString& text, bool caseSensitive)
    : cursor_(container), text_(text), caseSensitive_(caseSensitive) {}

bool ICnrCtl::TextCursor::matches(const ICnrObj* object) const {
  auto contains = [&](const IString& s) {
    // The exact search compares bytes; the other goes through QString to ignore case beyond ASCII
    // too.
    if (caseSensitive_) return s.view().find(text_.view()) != std::string_view::npos;
    return iui::toQString(s).contains(iui::toQString(text_), Qt::CaseInsensitive);
  };
  if (contains(object->iconText())) return true;
  // The column texts count in the tree view as well, although it does not show them.
  for (IContainerColumn* column : cursor_.container().columns())
    if (contains(column->textOf(object))) return true;
  return false;
}

bool ICnrCtl::TextCursor::advance() {
  while (cursor_.isValid() && !matches(cursor_.current())) cursor_.setToNext();
  // The search stays where it is when the current object matches already, which is why setToNext
  // moves one step before calling it.
  return cursor_.isValid();
}

bool ICnrCtl::TextCursor::setToFirst() {
  cursor_.setToFirst();
  return advance();
}

bool ICnrCtl::TextCursor::setToNext() {
  cursor_.setToNext();
  return advance();
}

ICnrCtl::ColumnCursor::ColumnCursor(const ICnrCtl& container) : container_(&container) {}

bool ICnrCtl::ColumnCursor::setToFirst() {
  index_ = container_->columns_.empty() ? npos : 0;
  return isValid();
}

bool ICnrCtl::ColumnCursor::setToNext() {
  // npos marks the end and is not incremented, as it would wrap around to the first column.
  if (index_ != npos) ++index_;
  if (index_ >= container_->columns_.size()) index_ = npos;
  return isValid();
}

// The size is tested again because columns may have been removed since the last step.
bool ICnrCtl::ColumnCursor::isValid() const { return index_ != npos && index_ < container_->columns_.size(); }

IContainerColumn* ICnrCtl::ColumnCursor::current() const { return isValid() ? container_->columns_[index_] : nullptr; }
