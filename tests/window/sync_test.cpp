// Cursor, vertical scrolling and font moving together between the tree and
// the PID/PPID list, with their echo guards, and the details list kept out.
#include <QApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include "panes.h"

using Strings = std::vector<std::string>;

namespace {

std::vector<Proc> manyProcesses() {
  std::vector<Proc> procs;
  for (int i = 0; i < 8; ++i) {
    procs.push_back({100 + i, 1, "/bin/p" + std::to_string(i)});
    for (int j = 0; j < 4; ++j) procs.push_back({200 + i * 10 + j, 100 + i, "/bin/c" + std::to_string(i * 10 + j)});
  }
  return procs;
}

struct Sync : testing::Test {
  InstalledReading reading{readingOf(manyProcesses())};
  Panes panes;

  void SetUp() override {
    panes.showActive();
    panes.tree->fillTree();
    panes.tree->selectProcess(0);
    QApplication::processEvents();
  }
  void TearDown() override { IWindowAccess::widget(panes.top)->hide(); }

  std::string detailsFirstLine() const { return panes.detailsFirstLine(); }
  static std::string reportHeadOf(ULONG pid) { return Panes::reportHeadOf(pid); }
  std::vector<ICnrObj*> detailRows() const {
    std::vector<ICnrObj*> rows;
    ICnrCtl::ObjectCursor cursor(*panes.details);
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) rows.push_back(cursor.current());
    return rows;
  }
};

}  // namespace

TEST_F(Sync, CursorMovesToThePartnerAndShowsTheReport) {
  PartObj* p3 = panes.row(103);
  panes.tree->setCursor(p3);
  EXPECT_TRUE(panes.list->isCursored(p3));
  EXPECT_FALSE(panes.tree->cursorSyncBusy);
  EXPECT_EQ(detailsFirstLine(), reportHeadOf(103));
  EXPECT_GT(panes.details->objectCount(), 1u);

  // From the list, by the user's arrow key.
  QTreeView* listView = Panes::viewOf(panes.list);
  listView->setFocus();
  QTest::keyClick(listView, Qt::Key_Down);
  ICnrObj* next = panes.list->cursoredObject();
  ASSERT_NE(next, p3);
  EXPECT_TRUE(panes.tree->isCursored(next));
  EXPECT_EQ(detailsFirstLine(), reportHeadOf(panes.tree->listRowPid(next)));

  // Onto the root: the partner follows, the report stays.
  std::vector<ICnrObj*> report = detailRows();
  panes.list->setCursor(panes.tree->topNode());
  EXPECT_TRUE(panes.tree->isCursored(panes.tree->topNode()));
  EXPECT_EQ(detailRows(), report);
  EXPECT_FALSE(panes.tree->cursorSyncBusy);

  // The details list's cursor goes nowhere.
  panes.details->setCursor(report[2]);
  EXPECT_TRUE(panes.tree->isCursored(panes.tree->topNode()));
  EXPECT_EQ(detailRows(), report);
}

TEST_F(Sync, AMissedCursorEchoSwallowsTheNextMoveOnly) {
  PartObj* parent = panes.row(102);
  PartObj* child = panes.row(221);
  panes.tree->setCursor(child);
  // The list lets go of the child's row (and with it of its cursor) and
  // takes it back; the tree keeps the cursor on it.
  ICnrObj* above = panes.row(220);
  ASSERT_EQ(panes.tree->parentObject(child), parent);
  panes.list->removeObject(child);
  panes.list->addObjectAfter(child, above);
  panes.expectMirror("after the list took the row back");
  EXPECT_TRUE(panes.tree->isCursored(child));
  EXPECT_EQ(panes.list->cursoredObject(), nullptr);

  // The user clicks the child's row in the list: the tree already has the
  // cursor there, so no echo comes back.
  QTreeView* listView = Panes::viewOf(panes.list);
  ICnrCtl::ObjectCursor rows(*panes.list);
  int row = 0;
  for (rows.setToFirst(); rows.current() != child; rows.setToNext()) ++row;
  listView->setCurrentIndex(listView->model()->index(row, 0));
  EXPECT_TRUE(panes.list->isCursored(child));
  EXPECT_TRUE(panes.tree->cursorSyncBusy);

  // The next move is taken for the echo: not passed on, no report.
  std::vector<ICnrObj*> report = detailRows();
  PartObj* other = panes.row(105);
  panes.tree->setCursor(other);
  EXPECT_TRUE(panes.list->isCursored(child));
  EXPECT_EQ(detailRows(), report);
  EXPECT_FALSE(panes.tree->cursorSyncBusy);

  // The one after it works normally.
  PartObj* third = panes.row(106);
  panes.tree->setCursor(third);
  EXPECT_TRUE(panes.list->isCursored(third));
  EXPECT_EQ(detailsFirstLine(), reportHeadOf(106));
}

TEST_F(Sync, VerticalScrollingMovesBothAndAMissedEchoSwallowsOneScroll) {
  panes.tree->scrollVertically(40);
  EXPECT_EQ(panes.tree->verticalScrollPosition(), 40);
  EXPECT_EQ(panes.list->verticalScrollPosition(), 40);
  EXPECT_FALSE(panes.tree->scrollSyncBusy);

  // The user drags the list's scroll bar.
  Panes::viewOf(panes.list)->verticalScrollBar()->setValue(25);
  EXPECT_EQ(panes.tree->verticalScrollPosition(), 25);

  // Horizontal scrolling stays where it is.
  Panes::viewOf(panes.tree)->horizontalScrollBar()->setMaximum(100);
  panes.tree->scrollHorizontally(10);
  EXPECT_EQ(panes.list->verticalScrollPosition(), 25);
  EXPECT_FALSE(panes.tree->scrollSyncBusy);

  // The details list scrolls alone.
  panes.tree->showDetails(103);
  QApplication::processEvents();
  panes.details->scrollVertically(20);
  EXPECT_EQ(panes.tree->verticalScrollPosition(), 25);

  // The list scrolls on past the tree's end: the tree cannot follow, no echo
  // comes, and the next scroll of either is taken for it.
  panes.list->moveSizeTo(IRectangle(300, 300, 400, 400));  // a shorter list goes further
  QApplication::processEvents();
  int treeEnd = Panes::viewOf(panes.tree)->verticalScrollBar()->maximum();
  int listEnd = Panes::viewOf(panes.list)->verticalScrollBar()->maximum();
  ASSERT_GT(listEnd, treeEnd);
  panes.tree->scrollVertically(treeEnd - panes.tree->verticalScrollPosition());
  ASSERT_EQ(panes.list->verticalScrollPosition(), treeEnd);
  panes.list->scrollVertically(listEnd - treeEnd);
  EXPECT_EQ(panes.tree->verticalScrollPosition(), treeEnd);
  EXPECT_TRUE(panes.tree->scrollSyncBusy);
  panes.tree->scrollVertically(-10);
  EXPECT_EQ(panes.list->verticalScrollPosition(), listEnd);
  EXPECT_FALSE(panes.tree->scrollSyncBusy);
  panes.tree->scrollVertically(-10);
  EXPECT_EQ(panes.list->verticalScrollPosition(), listEnd - 10);
}

TEST_F(Sync, FontsMoveBetweenTreeAndListButNotToTheDetails) {
  IFont before = IFont(panes.details);
  panes.tree->setFont(IFont("Helv", 12));
  EXPECT_EQ(IFont(panes.list).pointSize(), 12u);
  EXPECT_EQ(IFont(panes.list).name(), IString("Helv"));
  EXPECT_FALSE(panes.tree->fontSyncBusy);
  EXPECT_TRUE(panes.tree->isUpdateEnabled());
  EXPECT_TRUE(panes.list->isUpdateEnabled());

  // A font set on the list (as a dropped one is) ends on the tree.
  panes.list->setFont(IFont("Helv", 9));
  EXPECT_EQ(IFont(panes.tree).pointSize(), 9u);

  // Dropped on the tree's rows.
  QWidget* viewport = Panes::viewOf(panes.tree)->viewport();
  QMimeData data;
  data.setText("14.Helv");
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  EXPECT_EQ(IFont(panes.tree).pointSize(), 14u);
  EXPECT_EQ(IFont(panes.list).pointSize(), 14u);

  // The details list keeps its own, and its font goes nowhere.
  EXPECT_EQ(IFont(panes.details), before);
  panes.details->setFont(IFont("Helv", 20));
  EXPECT_EQ(IFont(panes.tree).pointSize(), 14u);

  // Rows stay level at the new size.
  QApplication::processEvents();
  EXPECT_EQ(panes.tree->rowHeight(), panes.list->rowHeight());
  EXPECT_EQ(panes.tree->headingHeight(), panes.list->headingHeight());
}
