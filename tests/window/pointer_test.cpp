// What the user points at in the tree and the PID/PPID list, driven through
// the real views: one selected row across both, the cursor on a row that a
// collapse hides, and in-place edits that store nothing.
#include <QApplication>
#include <QTest>

#include "panes.h"
#include "viewinput.h"

using Strings = std::vector<std::string>;
using namespace viewinput;

namespace {

// root -> 10 -> 11, 12; root -> 20 -> 21.
const std::vector<Proc> kProcs = {{10, 0, "/bin/a"}, {20, 1, "/bin/d"}, {11, 10, "/bin/b"},
                                  {12, 10, "/bin/c"}, {21, 20, "/bin/e"}};

struct Pointer : testing::Test {
  InstalledReading reading{readingOf(kProcs)};
  Panes panes;

  void SetUp() override {
    panes.showActive();
    panes.tree->fillTree();
    QApplication::processEvents();
  }
  void TearDown() override { IWindowAccess::widget(panes.top)->hide(); }

  // The PIDs of every selected object of the tree, shown or not.
  Strings selectedRows() const {
    Strings result;
    ICnrCtl::ObjectCursor cursor(*panes.tree);
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext())
      if (cursor.current()->isSelected()) result.push_back(static_cast<PartObj*>(cursor.current())->pidText.str());
    return result;
  }
  std::string detailsFirstLine() const { return panes.detailsFirstLine(); }
  static std::string reportHeadOf(ULONG pid) { return Panes::reportHeadOf(pid); }
  // The PID of the row that a view has as its current row.
  static std::string currentRowOf(ICnrCtl* container) {
    QModelIndex current = viewOf(container)->currentIndex();
    for (ICnrObj* row : container->shownObjects())
      if (indexOf(container, row) == current.sibling(current.row(), 0)) return static_cast<PartObj*>(row)->pidText.str();
    return "-";
  }
  std::string cursorOf(ICnrCtl* container) const {
    ICnrObj* row = container->cursoredObject();
    return row ? static_cast<PartObj*>(row)->pidText.str() : "-";
  }
};

}  // namespace

TEST_F(Pointer, APickThroughEitherContainerLeavesOneSelectedRowAcrossBoth) {
  // Pick a child in the tree, hide it by collapsing its parent, pick another
  // row in the list, show the first again.
  struct Step {
    const char* what;
    std::function<void()> act;
    Strings selected;
  };
  std::vector<Step> steps = {
      {"expand 10 in the tree", [&] { clickExpander(panes.tree, panes.row(10)); }, {}},
      {"click 11 in the tree", [&] { clickRow(panes.tree, panes.row(11)); }, {"11"}},
      {"collapse 10 in the tree", [&] { clickExpander(panes.tree, panes.row(10)); }, {"11"}},
      {"click 20 in the list", [&] { clickRow(panes.list, panes.row(20)); }, {"20"}},
      {"expand 10 again", [&] { clickExpander(panes.tree, panes.row(10)); }, {"20"}},
      {"click 12 in the list", [&] { clickRow(panes.list, panes.row(12), 1); }, {"12"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    panes.expectMirror(step.what);
    EXPECT_EQ(selectedRows(), step.selected);
    int shownSelected = 0;
    for (ICnrObj* row : panes.tree->shownObjects()) shownSelected += row->isSelected();
    EXPECT_EQ(highlightedRows(panes.tree), shownSelected);
    EXPECT_EQ(highlightedRows(panes.list), shownSelected);
  }
  EXPECT_EQ(panes.tree->selectedPid(), 12u);
  EXPECT_EQ(panes.tree->selectedName(), IString("/bin/c"));
  EXPECT_EQ(detailsFirstLine(), reportHeadOf(12));

  // A reselection through the list after a rebuild is a pick as well.
  panes.tree->fillTree();
  ASSERT_TRUE(panes.tree->selectProcess(11));
  clickExpander(panes.tree, panes.row(10));
  clickRow(panes.list, panes.row(21));
  panes.expectMirror("after the reselection and a click");
  EXPECT_EQ(selectedRows(), Strings{"21"});
  EXPECT_EQ(panes.tree->selectedPid(), 21u);
}

TEST_F(Pointer, ACollapseThatHidesTheCursoredRowMovesTheCursorToTheCollapsedRow) {
  struct Case {
    const char* what;
    std::function<void()> collapse;
    std::string cursor;     // where the cursor stands after the collapse
    std::string details;    // whose report the details list shows then
    std::string afterDown;  // where one Down key in the tree takes it
    Strings selected;       // a collapse is no pick; a key that moves is
  };
  std::vector<Case> cases = {
      {"the expander of the parent", [&] { clickExpander(panes.tree, panes.row(10)); }, "10", "10", "20", {"11"}},
      {"the expander of the root", [&] { clickExpander(panes.tree, panes.tree->topNode()); }, "0", "11", "0", {"11"}},
      {"the Left key twice", [&] { key(panes.tree, Qt::Key_Left); key(panes.tree, Qt::Key_Left); }, "10", "10", "20", {"10"}},
      {"the Collapse command", [&] { panes.tree->collapseTree(); }, "0", "11", "0", {"11"}},
      {"another row's expander", [&] { clickExpander(panes.tree, panes.row(20)); }, "11", "11", "12", {"11"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panes.tree->fillTree();
    panes.tree->expand(panes.row(10));
    panes.tree->expand(panes.row(20));
    clickRow(panes.tree, panes.row(11));
    ASSERT_EQ(cursorOf(panes.list), "11");

    c.collapse();
    panes.expectMirror(c.what);
    EXPECT_EQ(cursorOf(panes.tree), c.cursor);
    EXPECT_EQ(cursorOf(panes.list), c.cursor);
    EXPECT_EQ(currentRowOf(panes.tree), c.cursor);
    EXPECT_EQ(currentRowOf(panes.list), c.cursor);
    EXPECT_EQ(detailsFirstLine(), reportHeadOf(std::stoul(c.details)));
    EXPECT_FALSE(panes.tree->cursorSyncBusy);
    EXPECT_EQ(selectedRows(), c.selected);

    key(panes.tree, Qt::Key_Down);
    EXPECT_EQ(cursorOf(panes.tree), c.afterDown);
    EXPECT_EQ(cursorOf(panes.list), c.afterDown);
  }

  // A click on the row that the collapse gave the cursor picks it.
  panes.tree->fillTree();
  panes.tree->expand(panes.row(10));
  clickRow(panes.list, panes.row(12));
  clickExpander(panes.tree, panes.row(10));
  clickRow(panes.list, panes.row(10));
  EXPECT_EQ(selectedRows(), Strings{"10"});
}

TEST_F(Pointer, TheFocusComingBackToAViewIsNoPick) {
  // A rebuild leaves both views without a cursor and reselects the picked
  // process. The focus then leaves the window (a box, another program) and
  // comes back to the view, or the Tab key brings it there: the view must
  // not make its first row the picked one.
  struct Case {
    const char* what;
    ICnrCtl* container;
    std::function<void()> refocus;
  };
  QWidget* window = IWindowAccess::widget(panes.top);
  auto throughAnotherWindow = [&] {
    QWidget box;
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    box.hide();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  };
  std::vector<Case> cases = {
      {"the tree, back from another window", panes.tree, throughAnotherWindow},
      {"the list, back from another window", panes.list, throughAnotherWindow},
      {"the list, by the Tab key from the tree", panes.list,
       [&] {
         viewOf(panes.tree)->setFocus(Qt::MouseFocusReason);
         viewOf(panes.list)->setFocus(Qt::TabFocusReason);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panes.tree->fillTree();
    panes.tree->expandTree();
    clickRow(c.container, panes.row(12));
    panes.tree->fillTree();
    ASSERT_TRUE(panes.tree->selectProcess(12));

    c.refocus();
    ASSERT_EQ(QApplication::focusWidget(), viewOf(c.container));
    panes.expectMirror(c.what);
    EXPECT_EQ(selectedRows(), Strings{"12"});
    EXPECT_EQ(panes.tree->selectedPid(), 12u);
    EXPECT_EQ(panes.tree->selectedName(), IString("/bin/c"));
    EXPECT_EQ(cursorOf(c.container), currentRowOf(c.container));
  }
}

namespace {

// Notes the editing notifications of the containers it serves, answering
// none of them.
struct EditNotes : ICnrHandler {
  Strings notes;
  bool dispatchHandlerEvent(IEvent& event) override {
    auto* edit = dynamic_cast<ICnrEditEvent*>(&event);
    if (!edit) return false;
    std::string what = edit->notificationId() == CN_BEGINEDIT ? "begin" : edit->notificationId() == CN_ENDEDIT ? "end" : "realloc";
    std::string column = edit->column() ? edit->column()->headingText().str() : "icon";
    notes.push_back(what + ":" + column + (what == "realloc" ? ":" + edit->newText().str() : ""));
    return false;
  }
};

QWidget* openEditor(ICnrCtl* container) {
  QWidget* focus = QApplication::focusWidget();
  return focus && focus->parentWidget() == viewOf(container)->viewport() ? focus : nullptr;
}

}  // namespace

TEST_F(Pointer, AnInPlaceEditOfAnyCellIsReportedAndNotStored) {
  panes.tree->expandTree();
  EditNotes notes;
  for (ICnrCtl* c : {static_cast<ICnrCtl*>(panes.tree), panes.list, panes.details}) notes.handleEventsFor(c);

  enum Open { f2, slowClick };
  enum End { enter, leave, escape };
  struct Case {
    const char* what;
    ICnrCtl* container;
    std::function<ICnrObj*()> row;
    int column;
    Open open;
    End end;
    Strings expected;
  };
  auto reportLine = [&] { return panes.details->shownObjects().at(2); };
  std::vector<Case> cases = {
      {"a PID cell, F2 and Enter", panes.list, [&] { return panes.row(12); }, 0, f2, enter,
       {"begin:PID", "realloc:PID:1", "end:PID"}},
      {"a PPID cell, a slow click and leaving", panes.list, [&] { return panes.row(21); }, 1, slowClick, leave,
       {"begin:PPID", "realloc:PPID:1", "end:PPID"}},
      {"a tree row's name, F2 and leaving", panes.tree, [&] { return panes.row(20); }, 0, f2, leave,
       {"begin:icon", "realloc:icon:1", "end:icon"}},
      {"a report line, a slow click and Escape", panes.details, reportLine, 0, slowClick, escape,
       {"begin:Process Details", "end:Process Details"}},
      {"a report line, F2 and Enter", panes.details, reportLine, 0, f2, enter,
       {"begin:Process Details", "realloc:Process Details:1", "end:Process Details"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ICnrObj* row = c.row();
    clickRow(c.container, row, c.column);
    const QString shown = indexOf(c.container, row, c.column).data().toString();
    if (c.open == f2) {
      key(c.container, Qt::Key_F2);
    } else {
      clickRow(c.container, row, c.column);
      EXPECT_TRUE(QTest::qWaitFor([&] { return openEditor(c.container) != nullptr; }, 2000));
    }
    QWidget* editor = openEditor(c.container);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(viewOf(c.container)->indexWidget(indexOf(c.container, row, c.column)), editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "1");
    switch (c.end) {
      case enter: QTest::keyClick(editor, Qt::Key_Return); break;
      case leave: viewOf(panes.details)->setFocus(); break;
      case escape: QTest::keyClick(editor, Qt::Key_Escape); break;
    }
    QApplication::processEvents();
    EXPECT_EQ(openEditor(c.container), nullptr);
    EXPECT_EQ(notes.notes, c.expected);
    notes.notes.clear();
    EXPECT_EQ(indexOf(c.container, row, c.column).data().toString(), shown);
    panes.expectMirror(c.what);
  }
  // Every row shows and holds the texts it was built with.
  for (ULONG pid : {12u, 20u, 21u}) {
    EXPECT_EQ(panes.tree->treeRowPid(panes.row(pid)), pid);
    EXPECT_EQ(panes.tree->listRowPid(panes.row(pid)), pid);
  }
  EXPECT_EQ(panes.row(21)->ppidText, IString("20"));
  EXPECT_EQ(panes.row(20)->iconText(), IString("/bin/d"));
  EXPECT_EQ(Panes::viewColumn(panes.list, 1), (Strings{"0", "0", "10", "10", "0", "20"}));

  // A double click on the cursored row is no edit gesture.
  clickRow(panes.list, panes.row(12));
  QTest::mouseDClick(viewOf(panes.list)->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(panes.list, panes.row(12)));
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  EXPECT_EQ(openEditor(panes.list), nullptr);
  EXPECT_TRUE(notes.notes.empty());
}

TEST_F(Pointer, AnEditWhoseRowLeavesTheViewEndsAndIsReported) {
  // The tool bar's commands take no focus, so they run while an editor is
  // open: the row under it leaves the list, or the list is rebuilt.
  EditNotes notes;
  for (ICnrCtl* c : {static_cast<ICnrCtl*>(panes.tree), panes.list, panes.details}) notes.handleEventsFor(c);
  struct Case {
    const char* what;
    ICnrCtl* container;
    ULONG pid;
    std::function<void()> command;
    Strings expected;
  };
  std::vector<Case> cases = {
      {"Refresh, a list row", panes.list, 12, [&] { panes.tree->fillTree(); }, {"begin:PID", "end:PID"}},
      {"Refresh, a tree row", panes.tree, 12, [&] { panes.tree->fillTree(); }, {"begin:icon", "end:icon"}},
      {"Collapse, a child's list row", panes.list, 21, [&] { panes.tree->collapseTree(); }, {"begin:PID", "end:PID"}},
      {"collapsing the parent of a list row", panes.list, 11, [&] { panes.tree->collapse(panes.row(10)); },
       {"begin:PID", "end:PID"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panes.tree->fillTree();
    panes.tree->expandTree();
    clickRow(c.container, panes.row(c.pid));
    key(c.container, Qt::Key_F2);
    ASSERT_NE(openEditor(c.container), nullptr);
    c.command();
    QApplication::processEvents();
    EXPECT_EQ(openEditor(c.container), nullptr);
    EXPECT_EQ(notes.notes, c.expected);
    notes.notes.clear();
    panes.expectMirror(c.what);

    // The view edits again.
    panes.tree->expandTree();
    clickRow(c.container, panes.row(20));
    key(c.container, Qt::Key_F2);
    EXPECT_NE(openEditor(c.container), nullptr);
    viewOf(c.container)->setFocus();
    notes.notes.clear();
  }
}
