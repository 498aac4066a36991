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
    panes.top->sizeTo(ISize(600, 400));
    panes.tree->moveSizeTo(IRectangle(0, 200, 300, 400));
    panes.list->moveSizeTo(IRectangle(300, 200, 400, 400));
    panes.details->moveSizeTo(IRectangle(0, 0, 600, 200));
    IWindowAccess::widget(panes.top)->show();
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
  std::string detailsFirstLine() const {
    ICnrCtl::ObjectCursor cursor(*panes.details);
    return cursor.setToFirst() ? static_cast<ProcDetObj*>(cursor.current())->lineText.str() : "";
  }
  static std::string reportHeadOf(ULONG pid) {
    SysStateSnapshot snapshot;
    snapshot.fillProcessSection(pid);
    return snapshot.lines().empty() ? "" : snapshot.lines().front().str();
  }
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
      // The click gives the tree the focus, and with it a cursor on its
      // first row.
      {"expand 10 in the tree", [&] { clickExpander(panes.tree, panes.row(10)); }, {"0"}},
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
