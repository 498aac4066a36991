#pragma once
// The three containers of the main window, made by the window's own
// makeProcessPanes and addProcessColumns (tree, PID/PPID list, details list,
// their columns and the handler), and readings stated as lists of processes.

#include <gtest/gtest.h>

#include <QTest>
#include <QTreeView>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui/icnrctl.h"
#include "platform/ui/iwindow.h"
#include "platform/ui/private/qtconv.h"
#include "resources/ids.h"
#include "tests/readingbuilder/readingbuilder.h"
#include "window/partobj.h"
#include "window/procdetobj.h"
#include "window/processpanes.h"
#include "window/treedetc.h"
#include "window/treedeth.h"

struct Proc {
  int pid;
  int ppid;
  std::string name;
};

// A reading of the processes, each with a program module named `name`
// ("" leaves the process without a module record).
inline std::vector<unsigned char> readingOf(const std::vector<Proc>& procs) {
  ReadingBuilder builder;
  USHORT handle = 1;
  for (const Proc& p : procs) {
    USHORT module = 0;
    if (!p.name.empty()) {
      module = handle++;
      builder.module({.handle = module, .name = p.name});
    }
    builder.process({.pid = USHORT(p.pid), .ppid = USHORT(p.ppid), .module = module,
                     .threads = {{.tid = USHORT(p.pid)}}, .sessionId = ULONG(p.pid) + 100});
  }
  return builder.build();
}

class Panes {
public:
  IWindow* top = new IWindow(window_id::mainFrame, nullptr);
  DetailsTreeContainer* tree = nullptr;
  ICnrCtl* list = nullptr;
  ICnrCtl* details = nullptr;
  std::unique_ptr<DetailsTreeHandler> handler;

  Panes() {
    ProcessPanes panes = makeProcessPanes(top, top, top, top);
    tree = panes.tree;
    list = panes.list;
    details = panes.details;
    handler = std::make_unique<DetailsTreeHandler>(tree);
    addProcessColumns(panes);
    deleteContentsOnClose(panes);
    tree->storeColumnOffsets();
  }
  // Closes as the main window does: the panes go with their windows, then
  // the handler.
  ~Panes() {
    delete top;
    handler.reset();
  }

  // Lays the panes out, the tree beside the list above the details list,
  // and shows them in an active window.
  void showActive() {
    top->sizeTo(ISize(600, 400));
    tree->moveSizeTo(IRectangle(0, 200, 300, 400));
    list->moveSizeTo(IRectangle(300, 200, 400, 400));
    details->moveSizeTo(IRectangle(0, 0, 600, 200));
    QWidget* window = IWindowAccess::widget(top);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
  }

  // The first line that the details list shows ("" when it is empty), and
  // the first line of a process's report in a reading taken now.
  std::string detailsFirstLine() const {
    ICnrCtl::ObjectCursor cursor(*details);
    return cursor.setToFirst() ? static_cast<ProcDetObj*>(cursor.current())->lineText.str() : "";
  }
  static std::string reportHeadOf(ULONG pid) {
    SysStateSnapshot snapshot;
    snapshot.fillProcessSection(pid);
    return snapshot.lines().empty() ? "" : snapshot.lines().front().str();
  }

  // The rows by PID text.
  static std::vector<std::string> pids(const std::vector<ICnrObj*>& rows) {
    std::vector<std::string> result;
    for (ICnrObj* row : rows) result.push_back(static_cast<PartObj*>(row)->pidText.str());
    return result;
  }
  std::vector<std::string> treeShows() const { return pids(tree->shownObjects()); }
  std::vector<std::string> listHolds() const { return pids(list->shownObjects()); }

  PartObj* row(ULONG pid) const {
    ICnrCtl::ObjectCursor cursor(*tree);
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext())
      if (tree->treeRowPid(cursor.current()) == pid) return static_cast<PartObj*>(cursor.current());
    return nullptr;
  }

  static QTreeView* viewOf(ICnrCtl* c) { return IWindowAccess::widget(c)->findChild<QTreeView*>(); }
  static std::vector<std::string> viewColumn(ICnrCtl* c, int column) {
    QTreeView* view = viewOf(c);
    std::vector<std::string> result;
    for (QModelIndex i = view->model()->index(0, 0); i.isValid(); i = view->indexBelow(i))
      result.push_back(i.sibling(i.row(), column).data().toString().toStdString());
    return result;
  }

  // The mirror invariant: the list holds exactly the rows that the tree
  // shows, in the tree's order, and both views show them so.
  void expectMirror(const char* where) const {
    SCOPED_TRACE(where);
    std::vector<ICnrObj*> shown = tree->shownObjects();
    EXPECT_EQ(list->shownObjects(), shown);
    EXPECT_EQ(list->objectCount(), shown.size());
    EXPECT_EQ(viewColumn(list, 0), pids(shown));
    std::vector<std::string> names;
    for (ICnrObj* row : shown) names.push_back(row->iconText().str());
    EXPECT_EQ(viewColumn(tree, 0), names);
  }
};
