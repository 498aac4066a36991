#pragma once
// DetailsTreeContainer: the process tree. It owns the current snapshot,
// builds the tree of PartObj rows below the top node "root" from it, fills
// the details list with the report of one process, answers which process is
// selected, and selects a process again after a rebuild.
//
// Its add, remove and font operations repeat every change of the tree in
// the PID/PPID list (processList), which holds, as a flat list in the tree's
// display order, exactly the rows that the tree shows: every top-level row
// and every row whose parent is expanded and shown.

#include <memory>

#include "platform/base/istring.h"
#include "platform/ui/icnrcol.h"
#include "platform/ui/icnrctl.h"
#include "snapshot/dosq.h"

class PartObj;

// Reads the data offset that a column keeps to itself, from a copy of it.
class ColumnAccess : public IContainerColumn {
public:
  explicit ColumnAccess(const IContainerColumn& column) : IContainerColumn(column) {}
  ~ColumnAccess() override;
  ULONG offset() const { return dataOffset(); }
};

class DetailsTreeContainer : public ICnrCtl {
public:
  // The container with that id, parent and owner; takes a first snapshot.
  DetailsTreeContainer(ULONG id, IWindow* parent, IWindow* owner);
  ~DetailsTreeContainer() override;

  // The operations of the container, each repeated in processList.
  DetailsTreeContainer& setFont(const IFont& font) override;
  DetailsTreeContainer& addObject(const ICnrObj* newObject, ICnrObj* parent = nullptr) override;
  DetailsTreeContainer& addObjectAfter(const ICnrObj* newObject, const ICnrObj* after,
                                       ICnrObj* parent = nullptr) override;
  DetailsTreeContainer& removeObject(ICnrObj* object, bool fromAll = false) override;
  DetailsTreeContainer& removeObjectAt(ObjectCursor& cursor) override;
  DetailsTreeContainer& removeObjectAt(TextCursor& cursor) override;
  DetailsTreeContainer& removeSelectedObjects() override;
  DetailsTreeContainer& removeAllObjects() override;

  // Replaces the snapshot by a new one.
  void refreshSnapshot();
  // Records where the first three columns of the tree and of processList
  // find their texts.
  void storeColumnOffsets();
  // Rebuilds the tree, and with it processList, from a new snapshot; the
  // rows of the old tree are deleted.
  void fillTree();
  // Adds the child processes of the row below it, depth first.
  void addChildren(PartObj* parent);
  // Refills detailsList with the report of the process and the system-wide
  // sections, one numbered row per line.
  void showDetails(ULONG pid);
  // Expands the whole tree and selects the row of the process through
  // processList; false when no row has that id or the selection failed.
  bool selectProcess(ULONG pid);
  // The first selected row's process id (0xFFFFFFFF when none is selected),
  // its name ("-1" when none), and its session id in the current snapshot.
  ULONG selectedPid() const;
  IString selectedName() const;
  ULONG selectedSessionId() const;

  // The process id of a row, read back from its PID text: of a tree row,
  // and of a row of processList.
  ULONG treeRowPid(const ICnrObj* row) const;
  ULONG listRowPid(const ICnrObj* row) const;

  const SysStateSnapshot& currentSnapshot() const { return *snapshot; }
  PartObj* topNode() const { return rootObject; }

  // The partners, set by the main window before it gives the containers
  // their columns.
  ICnrCtl* processList = nullptr;
  ICnrCtl* detailsList = nullptr;

  // Echo guards of the mirroring of scrolling, cursor and font.
  bool scrollSyncBusy = false;
  bool cursorSyncBusy = false;
  bool fontSyncBusy = false;

private:
  static constexpr ULONG kNoOffset = 0xFFFFFFFFu;
  ICnrCtl& partner(const char* operation) const;
  // The last row that processList shows of the object's subtree.
  ICnrObj* lastShownRow(ICnrObj* object) const;

  std::unique_ptr<SysStateSnapshot> snapshot;
  ULONG treeColumnOffset[3] = {kNoOffset, kNoOffset, kNoOffset};
  ULONG listColumnOffset[3] = {kNoOffset, kNoOffset, kNoOffset};
  PartObj* rootObject = nullptr;
};
