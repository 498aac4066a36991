#include "window/treedetc.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "platform/base/iexcept.h"
#include "window/partobj.h"
#include "window/procdetobj.h"

namespace {

// The text at a data offset of a row, as a column finds it.
const IString& textAt(const ICnrObj* row, ULONG offset) {
  const char* start = static_cast<const char*>(dynamic_cast<const void*>(row));
  return *reinterpret_cast<const IString*>(start + offset);
}

// Reads a PID text as strtoul with base 10 does, taken to 32 bits.
ULONG readPid(const IString& text) { return toULONG(std::strtoul(text.c_str(), nullptr, 10)); }

}  // namespace

ColumnAccess::~ColumnAccess() = default;

DetailsTreeContainer::DetailsTreeContainer(ULONG id, IWindow* parent, IWindow* owner)
    : ICnrCtl(id, parent, owner, IRectangle(), ICnrCtl::defaultStyle(), ICnrCtl::defaultAttribute()),
      snapshot(std::make_unique<SysStateSnapshot>()) {}

DetailsTreeContainer::~DetailsTreeContainer() { snapshot.reset(); }

ICnrCtl& DetailsTreeContainer::partner(const char* operation) const {
  if (!processList) throw IInvalidRequest(IString(operation) + ": the process tree has no PID/PPID list.");
  return *processList;
}

ULONG DetailsTreeContainer::treeRowPid(const ICnrObj* row) const {
  if (treeColumnOffset[0] == kNoOffset) throw IInvalidRequest("The tree's column offsets have not been recorded.");
  return readPid(textAt(row, treeColumnOffset[0]));
}

ULONG DetailsTreeContainer::listRowPid(const ICnrObj* row) const {
  if (listColumnOffset[0] == kNoOffset)
    throw IInvalidRequest("The PID/PPID list's column offsets have not been recorded.");
  return readPid(textAt(row, listColumnOffset[0]));
}

// ---------------------------------------------------------------------------
// Snapshot and tree.

void DetailsTreeContainer::refreshSnapshot() {
  snapshot.reset();
  snapshot = std::make_unique<SysStateSnapshot>();
}

void DetailsTreeContainer::storeColumnOffsets() {
  // A row's process id is read from the text at the first column's offset,
  // so that column must be the PID column: with another column first, Kill,
  // Refresh and Show application would take that column's text (a PPID, a
  // count) for the process id. Nothing is recorded unless both containers
  // pass.
  auto read = [](const ICnrCtl& container, const char* name) {
    std::array<ULONG, 3> offsets = {kNoOffset, kNoOffset, kNoOffset};
    ICnrCtl::ColumnCursor cursor(container);
    std::size_t i = 0;
    for (cursor.setToFirst(); cursor.isValid() && i < offsets.size(); cursor.setToNext(), ++i) {
      ColumnAccess access(*cursor.current());
      offsets[i] = access.offset();
    }
    if (offsets[0] != PartObj::pidTextOffset())
      throw IInvalidRequest(IString("storeColumnOffsets: the first column of the ") + name +
                            (offsets[0] == kNoOffset ? " is missing" : " does not show the PID text") +
                            "; the PID column must come first.");
    return offsets;
  };
  std::array<ULONG, 3> tree = read(*this, "process tree");
  std::array<ULONG, 3> list = read(partner("storeColumnOffsets"), "PID/PPID list");
  std::copy(tree.begin(), tree.end(), treeColumnOffset);
  std::copy(list.begin(), list.end(), listColumnOffset);
}

void DetailsTreeContainer::fillTree() {
  // Every row leaves the tree and the list; those rows are then deleted.
  std::vector<ICnrObj*> oldRows;
  ICnrCtl::ObjectCursor cursor(*this);
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) oldRows.push_back(cursor.current());
  removeAllObjects();
  rootObject = nullptr;
  for (ICnrObj* row : oldRows)
    if (row->containers().empty()) delete row;

  auto root = std::make_unique<PartObj>("root", 0, 0);
  addObject(root.get());
  rootObject = root.release();
  refreshSnapshot();
  addChildren(rootObject);
}

void DetailsTreeContainer::addChildren(PartObj* parent) {
  // The descent keeps the PIDs of the rows on its path: a process whose PID
  // is already on the path is left out there, so that a reading whose parent
  // chains loop still ends. It goes depth first with a stack of its own, so
  // that a long chain cannot exhaust the call stack.
  std::unordered_set<ULONG> path;
  for (ICnrObj* row = parent; row; row = parentObject(row)) {
    if (!path.insert(treeRowPid(row)).second) break;
  }

  const ProcTokBag& procs = snapshot->procs();
  // The tokens whose parent counts as `pid`, in the bag's order. A parent
  // id of 1 counts as 0, so the top node takes those of 0 and then of 1, and
  // a row with PID 1 has no children.
  auto childrenOf = [&](ULONG pid) {
    std::vector<const ProcTok*> tokens;
    if (pid == 1) return tokens;
    for (const ProcTok& token : procs.withKey(pid)) tokens.push_back(&token);
    if (pid == 0)
      for (const ProcTok& token : procs.withKey(1)) tokens.push_back(&token);
    return tokens;
  };

  struct Frame {
    PartObj* row;
    ULONG pid;
    bool onPath;
    std::vector<const ProcTok*> tokens;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  ULONG parentPid = treeRowPid(parent);
  stack.push_back(Frame{parent, parentPid, false, childrenOf(parentPid)});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.tokens.size()) {
      if (frame.onPath) path.erase(frame.pid);
      stack.pop_back();
      continue;
    }
    const ProcTok& token = *frame.tokens[frame.next++];
    if (path.count(token.pid())) continue;
    ULONG ppid = token.ppid() == 1 ? 0 : token.ppid();
    auto child = std::make_unique<PartObj>(token.name(), token.pid(), ppid);
    PartObj* row = child.get();
    addObject(row, frame.row);
    child.release();
    path.insert(token.pid());
    stack.push_back(Frame{row, token.pid(), true, childrenOf(token.pid())});
  }
}

// ---------------------------------------------------------------------------
// The details list and the selection.

void DetailsTreeContainer::showDetails(ULONG pid) {
  if (!detailsList) throw IInvalidRequest("showDetails: the process tree has no details list.");
  ICnrCtl& details = *detailsList;
  details.setRefreshOff();
  std::vector<ICnrObj*> oldRows;
  ICnrCtl::ObjectCursor cursor(details);
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) oldRows.push_back(cursor.current());
  details.removeAllObjects();
  for (ICnrObj* row : oldRows)
    if (row->containers().empty()) delete row;

  ULONG n = 0;
  auto addSection = [&] {
    for (const IString& line : snapshot->lines()) {
      auto row = std::make_unique<ProcDetObj>(n, line);
      details.addObject(row.get());
      row.release();
      ++n;
    }
  };
  snapshot->fillProcessSection(pid);
  addSection();
  snapshot->fillGlobalSection();
  addSection();
  snapshot->fillSemaphoreSection();
  addSection();
  snapshot->fillSharedMemorySection();
  addSection();
  details.setRefreshOn();
  details.refresh(false);
}

bool DetailsTreeContainer::selectProcess(ULONG pid) {
  ICnrCtl& list = partner("selectProcess");
  expandTree();
  ICnrCtl::ObjectCursor cursor(list, nullptr, true);
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
    ICnrObj* row = cursor.current();
    if (listRowPid(row) != pid) continue;
    try {
      list.setSelected(row, true);
      return true;
    } catch (const IException&) {
      return false;
    }
  }
  return false;
}

ULONG DetailsTreeContainer::selectedPid() const {
  ICnrCtl::ObjectCursor cursor(*this, ICnrCtl::ObjectCursor::selectedObjects);
  if (!cursor.setToFirst()) return 0xFFFFFFFFu;
  return treeRowPid(cursor.current());
}

IString DetailsTreeContainer::selectedName() const {
  ICnrCtl::ObjectCursor cursor(*this, ICnrCtl::ObjectCursor::selectedObjects);
  if (!cursor.setToFirst()) return IString("-1");
  return cursor.current()->iconText();
}

ULONG DetailsTreeContainer::selectedSessionId() const { return snapshot->sessionIdOf(selectedPid()); }

// ---------------------------------------------------------------------------
// The mirrored operations.

ICnrObj* DetailsTreeContainer::lastShownRow(ICnrObj* object) const {
  // Below an expanded row that the list shows, its last child is shown too.
  ICnrObj* row = object;
  for (std::size_t depth = 0; depth <= objectCount(); ++depth) {
    if (!isExpanded(row) || !processList->containsObject(row)) break;
    ICnrObj* last = lastChild(row);
    if (!last || !processList->containsObject(last)) break;
    row = last;
  }
  return row;
}

DetailsTreeContainer& DetailsTreeContainer::addObject(const ICnrObj* newObject, ICnrObj* parent) {
  // The parent's last child before this one: the new row goes below its
  // shown rows (directly after it when it shows none).
  ICnrObj* previousLast = parent && containsObject(parent) ? lastChild(parent) : nullptr;
  ICnrCtl::addObject(newObject, parent);
  if (!processList) return *this;
  auto* object = const_cast<ICnrObj*>(newObject);
  if (!parent) {
    processList->addObject(object);
    processList->expand(object);
  } else if (isExpanded(parent) && processList->containsObject(parent)) {
    ICnrObj* after = previousLast ? lastShownRow(previousLast) : parent;
    processList->addObjectAfter(object, after);
  }
  return *this;
}

DetailsTreeContainer& DetailsTreeContainer::addObjectAfter(const ICnrObj* newObject, const ICnrObj* after,
                                                           ICnrObj* parent) {
  // The list row follows the tree row: after the shown rows of `after`, or
  // directly after the parent's row (first row at the top level) without it.
  if (processList && (!parent || (isExpanded(parent) && processList->containsObject(parent)))) {
    const ICnrObj* listAfter = parent;
    if (after) {
      if (!containsObject(after)) throw IInvalidRequest("addObjectAfter: the tree does not hold the object to insert after.");
      listAfter = lastShownRow(const_cast<ICnrObj*>(after));
    }
    processList->addObjectAfter(newObject, listAfter);
  }
  try {
    ICnrCtl::addObjectAfter(newObject, after, parent);
  } catch (...) {
    if (processList && processList->containsObject(newObject)) processList->removeObject(const_cast<ICnrObj*>(newObject));
    throw;
  }
  return *this;
}

DetailsTreeContainer& DetailsTreeContainer::removeObject(ICnrObj* object, bool fromAll) {
  // The object's descendants leave the tree with it; those that the list
  // shows leave the list too.
  std::vector<ICnrObj*> descendants;
  if (!fromAll && processList && containsObject(object)) descendants = descendentsOf(object);
  ICnrCtl::removeObject(object, fromAll);
  if (!fromAll && processList) {
    if (processList->containsObject(object)) processList->removeObject(object, false);
    for (ICnrObj* d : descendants)
      if (processList->containsObject(d)) processList->removeObject(d, false);
  }
  return *this;
}

DetailsTreeContainer& DetailsTreeContainer::removeObjectAt(ObjectCursor& cursor) {
  ICnrCtl::removeObjectAt(cursor);
  return *this;
}

DetailsTreeContainer& DetailsTreeContainer::removeObjectAt(TextCursor& cursor) {
  ICnrCtl::removeObjectAt(cursor);
  return *this;
}

DetailsTreeContainer& DetailsTreeContainer::removeSelectedObjects() {
  ICnrCtl::ObjectCursor cursor(*this, ICnrCtl::ObjectCursor::selectedObjects);
  if (!cursor.setToFirst()) return *this;
  ICnrObj* first = cursor.current();
  ICnrCtl::removeSelectedObjects();
  if (processList) processList->removeObject(first, false);
  return *this;
}

DetailsTreeContainer& DetailsTreeContainer::removeAllObjects() {
  ICnrCtl::removeAllObjects();
  if (processList) processList->removeAllObjects();
  return *this;
}

DetailsTreeContainer& DetailsTreeContainer::setFont(const IFont& font) {
  bool treeShowing = false;
  bool listShowing = false;
  if (!fontSyncBusy) {
    treeShowing = isVisible();
    if (treeShowing) disableUpdate();
    listShowing = processList && processList->isVisible();
    if (listShowing) processList->disableUpdate();
  }
  // Reports the new font at once; the handler passes it to the list.
  ICnrCtl::setFont(font);
  if (fontSyncBusy) return *this;
  if (processList) processList->setFont(font);
  if (listShowing) {
    processList->enableUpdate(true);
    if (IWindow* p = processList->parent()) p->refresh(IWindow::paintAllDescendents);
  }
  if (treeShowing) {
    enableUpdate(true);
    if (IWindow* p = parent()) p->refresh(IWindow::paintAllDescendents);
  }
  return *this;
}
