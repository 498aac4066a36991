// The container control's contract, which the tree and its mirror rest on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "cnrfixture.h"
#include "platform/ui/iapp.h"
#include "platform/ui/icnrcol.h"

using Strings = std::vector<std::string>;

namespace {

// Holds ICnrCtl to its contract, through its own calls and through the Qt view inside it. The
// fixture sets a tree (id 2) and a list in details view (id 3) under one window, with one
// NoteTaker on both, so a test can compare the order of notes such as "expanded:p@3" with what the
// view shows. A Row may stand in both containers at once. At teardown the containers delete the
// rows they still hold, so a test has to delete any row that it leaves in neither.
struct Containers : testing::Test {
  IWindow top{1, nullptr};
  ICnrCtl* tree = new ICnrCtl(2, &top, &top);
  ICnrCtl* list = new ICnrCtl(3, &top, &top, IRectangle(), ICnrCtl::defaultStyle(), ICnrCtl::Attribute(ICnrCtl::detailsView));
  NoteTaker notes;
  // Row::live runs on through all tests of the program, so the check at the end compares with this
  // starting value, not with zero.
  int liveBefore = Row::live;

  void SetUp() override {
    notes.withContainer = true;
    notes.handleEventsFor(tree);
    notes.handleEventsFor(list);
  }
  // Both containers get the flag before either is deleted, since a row may be held by one alone or
  // by both. The count then shows a row left over as well as one deleted twice.
  void TearDown() override {
    tree->setDeleteObjectsOnClose();
    list->setDeleteObjectsOnClose();
    delete tree;
    delete list;
    EXPECT_EQ(Row::live, liveBefore) << "every object is deleted exactly once on close";
  }
};

}  // namespace

// Expansion and selection belong to the object, so a change asked of the list shows in the tree
// too.
TEST_F(Containers, OneObjectInTwoContainersSharesExpansionAndSelection) {
  auto* parent = new Row("p");
  auto* child = new Row("c");
  tree->addObject(parent);
  tree->addObject(child, parent);
  // The child stays out of the list, yet expanding the parent through the list has to bring "c"
  // into view in the tree.
  list->addObject(parent);

  list->expand(parent);
  EXPECT_TRUE(tree->isExpanded(parent));
  // Asks the Qt view as well, since the container's own answer does not prove that the widget
  // followed.
  EXPECT_TRUE(viewOf(*tree)->isExpanded(viewOf(*tree)->model()->index(0, 0)));
  EXPECT_EQ(viewRows(*tree), (Strings{"p", "c"}));
  list->setSelected(parent);
  EXPECT_TRUE(tree->isSelected(parent));
  // Only the container asked reports the change.
  EXPECT_EQ(notes.notes, (Strings{"expanded:p@3", "selected:p@3"}));

  // The cursor is each container's own.
  tree->setCursor(parent);
  EXPECT_TRUE(tree->isCursored(parent));
  EXPECT_FALSE(list->isCursored(parent));
}

// Taking an object out of a container leaves it alive; deleting it takes it out of the containers
// that still hold it.
TEST_F(Containers, RemovingNeverDeletesAndDeletingLeavesEveryContainer) {
  auto* a = new Row("a");
  auto* b = new Row("b");
  tree->addObject(a);
  tree->addObject(b, a);
  list->addObject(a);
  list->addObject(b);
  int live = Row::live;

  tree->removeObject(a);  // takes its descendant along, in this container only
  EXPECT_FALSE(tree->containsObject(a));
  EXPECT_FALSE(tree->containsObject(b));
  EXPECT_TRUE(list->containsObject(b));
  EXPECT_EQ(Row::live, live);
  tree->removeObject(a);  // not held: nothing
  // Only a comes back to the tree; b, which left along with it, does not.
  tree->addObject(a);
  // The list holds b as a row of its own, not below a, so b stays there and the count is 1.
  tree->removeObject(a, true);  // from every container
  EXPECT_FALSE(list->containsObject(a));
  EXPECT_EQ(list->objectCount(), 1u);

  // Deleted while the list still holds it: the list must drop it from its count and from its shown
  // rows.
  delete b;
  EXPECT_EQ(list->objectCount(), 0u);
  EXPECT_EQ(list->shownObjects().size(), 0u);
  list->removeAllObjects();
  // By now a is in no container, so no close would delete it.
  delete a;
  // Adding, removing and deleting send none of the notifications that the NoteTaker writes down.
  EXPECT_TRUE(notes.notes.empty());
}

TEST_F(Containers, ChangesReportBeforeReturnAndNoOpsReportNothing) {
  auto* a = new Row("a");
  auto* b = new Row("b");
  tree->addObject(a);
  tree->addObject(b);
  struct Case {
    std::function<void()> call;
    Strings expected;
  };
  // The cases run in order on the same two rows, each starting from the state the last one left.
  // That is why a repeated call expects no notes, and why moving the cursor to b first reports its
  // loss by a.
  std::vector<Case> cases = {
      {[&] { tree->expand(a); }, {"expanded:a@2"}},
      {[&] { tree->expand(a); }, {}},
      {[&] { tree->collapse(a); }, {"collapsed:a@2"}},
      {[&] { tree->collapse(a); }, {}},
      {[&] { tree->setCursor(a); }, {"gained:a@2"}},
      {[&] { tree->setCursor(a); }, {}},
      {[&] { tree->setCursor(b); }, {"lost:a@2", "gained:b@2"}},
      {[&] { tree->setSelected(a); }, {"selected:a@2"}},
      {[&] { tree->setSelected(a); }, {}},
      {[&] { tree->setSelected(b); }, {"deselected:a@2", "selected:b@2"}},  // single selection
      {[&] { tree->setSelected(b, false); }, {"deselected:b@2"}},
      {[&] { tree->setInUse(a); }, {"inuse:a"}},
      {[&] { tree->setInUse(a); }, {}},
      {[&] { tree->scrollVertically(50); }, {}},  // nothing to scroll
      {[&] { Row* stray = new Row("stray"); tree->removeObject(stray); delete stray; }, {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The notes are compared straight after the call, with no event processing between, so a
    // notification that was posted for later would fail the case.
    notes.notes.clear();
    cases[i].call();
    EXPECT_EQ(notes.notes, cases[i].expected) << "case " << i;
  }
}

// Single selection reaches beyond the container that is asked: whichever object was selected
// before loses its selection, wherever it is held.
TEST_F(Containers, OneSelectedObjectAcrossEveryContainerThatHoldsIt) {
  // The tree holds a, b and b's child h; the list holds a and b alone, as a
  // list that shows the tree's visible rows does while b is collapsed.
  auto* a = new Row("a");
  auto* b = new Row("b");
  auto* h = new Row("h");
  tree->addObject(a);
  tree->addObject(b);
  tree->addObject(h, b);
  list->addObject(a);
  list->addObject(b);
  tree->setSelected(h);
  notes.notes.clear();

  // A pick through the list deselects the tree's hidden h, reported by the
  // tree, which holds it.
  list->setSelected(a);
  EXPECT_EQ(notes.notes, (Strings{"deselected:h@2", "selected:a@3"}));
  EXPECT_FALSE(h->isSelected());
  notes.notes.clear();
  // Both containers hold a, which was selected through the list. The tree, being the one asked,
  // reports the loss, hence a@2 and not a@3.
  tree->setSelected(b);
  EXPECT_EQ(notes.notes, (Strings{"deselected:a@2", "selected:b@2"}));

  // Through a container that selects several, nothing is deselected.
  ICnrCtl multi(9, &top, &top, IRectangle(), ICnrCtl::Style(ICnrCtl::multipleSelection));
  multi.addObject(a);
  multi.setSelected(a);
  EXPECT_TRUE(a->isSelected());
  EXPECT_TRUE(b->isSelected());
  // Empties the local container before it goes out of scope; a stays in the tree and the list.
  multi.removeAllObjects();
}

// The cursor must not stay on a row that a collapse takes out of view. Its move is reported before
// the collapse itself.
TEST_F(Containers, ACollapseThatHidesTheCursorMovesItToTheCollapsedObject) {
  auto* r = new Row("r");
  auto* c = new Row("c");
  auto* g = new Row("g");
  auto* s = new Row("s");
  tree->addObject(r);
  tree->addObject(c, r);
  tree->addObject(g, c);
  tree->addObject(s, r);
  tree->expandTree();
  tree->setCursor(g);
  notes.notes.clear();

  // The leaf s has no rows below it and was not expanded, so this call adds no note.
  tree->collapse(s);  // hides nothing under the cursor
  tree->collapse(c);
  EXPECT_EQ(notes.notes, (Strings{"lost:g@2", "gained:c@2", "collapsed:c@2"}));
  // The first child of the first row is c, so Qt's current index moved along with the container's
  // cursor.
  EXPECT_EQ(viewOf(*tree)->currentIndex(), viewOf(*tree)->model()->index(0, 0, viewOf(*tree)->model()->index(0, 0)));

  // Asked through another container, and by collapseTree: the container
  // whose cursor is hidden moves it, to the row that stays shown.
  tree->expand(c);
  tree->setCursor(g);
  list->addObject(c);
  notes.notes.clear();
  // The list holds c but not g. The tree therefore reports the cursor's move (@2), while the list,
  // which was asked, reports the collapse (@3).
  list->collapse(c);
  EXPECT_EQ(notes.notes, (Strings{"lost:g@2", "gained:c@2", "collapsed:c@3"}));
  tree->expandTree();
  tree->setCursor(g);
  notes.notes.clear();
  // The cursor goes from g straight to r without a stop at c, since c is hidden as well once the
  // whole tree is collapsed.
  tree->collapseTree();
  EXPECT_EQ(notes.notes, (Strings{"lost:g@2", "gained:r@2", "collapsed:r@2", "collapsed:c@2"}));
  EXPECT_EQ(viewOf(*tree)->currentIndex(), viewOf(*tree)->model()->index(0, 0));
}

// Only objects whose state really changes are reported; leaves and objects already in the wanted
// state are passed over.
TEST_F(Containers, ExpandTreeAndCollapseTreeReportEveryChangedObjectParentsFirst) {
  auto* r = new Row("r");
  auto* c1 = new Row("c1");
  auto* g1 = new Row("g1");
  auto* c2 = new Row("c2");
  tree->addObject(r);
  tree->addObject(c1, r);
  tree->addObject(g1, c1);
  tree->addObject(c2, r);
  // Expanding r beforehand leaves c1 as the one object that expandTree has to change.
  tree->expand(r);
  notes.notes.clear();

  tree->expandTree();
  EXPECT_EQ(notes.notes, (Strings{"expanded:c1@2"}));  // r was expanded, the leaves have nothing to show
  EXPECT_EQ(viewRows(*tree), (Strings{"r", "c1", "g1", "c2"}));
  notes.notes.clear();
  tree->expandTree();
  EXPECT_TRUE(notes.notes.empty());

  tree->collapseTree();
  // c1 is collapsed and reported too, although r's collapse has already hidden it; expanding r
  // again would not show g1.
  EXPECT_EQ(notes.notes, (Strings{"collapsed:r@2", "collapsed:c1@2"}));
  EXPECT_EQ(viewRows(*tree), (Strings{"r"}));
  EXPECT_EQ(names(tree->shownObjects()), (Strings{"r"}));
}

// Shows where addObjectAfter puts a row, and that a refused call throws and leaves the object with
// the caller.
TEST_F(Containers, AddObjectAfterPlacesAndRefusesWhatItCannotHold) {
  auto* a = new Row("a");
  auto* b = new Row("b");
  auto* c = new Row("c");
  auto* d = new Row("d");
  list->addObject(a);
  list->addObjectAfter(b, nullptr);  // first
  list->addObjectAfter(c, b);        // after b
  // Step by step the order is a; b a; b c a; and a plain add puts d at the end.
  list->addObject(d);
  EXPECT_EQ(names(list->shownObjects()), (Strings{"b", "c", "a", "d"}));
  EXPECT_EQ(viewRows(*list), (Strings{"b", "c", "a", "d"}));

  // An object can stand only once in a container, so a second add throws instead of moving it.
  EXPECT_THROW(list->addObject(a), IInvalidRequest);
  auto* stranger = new Row("s");
  EXPECT_THROW(list->addObject(stranger, stranger), IInvalidRequest);  // parent not held
  EXPECT_THROW(list->parentObject(stranger), IInvalidRequest);
  // Here the object to add after is not in the list, so there is no place to put the new one.
  EXPECT_THROW(list->addObjectAfter(stranger, stranger), IInvalidRequest);
  // None of the refused calls took the row in, so the test still has to delete it.
  delete stranger;
  // A container that deletes its objects on close could not delete a row on the stack, so the add
  // itself is refused.
  Row local("local");
  EXPECT_THROW(list->addObject(&local), IInvalidRequest);  // not made with new
}

// The cursor's arguments choose what it walks: the container alone gives every object, depth
// first; a parent gives its direct children; a parent with false gives all its descendants.
TEST_F(Containers, ObjectCursorsWalkChildrenDescendantsSelectedAndAll) {
  auto* r = new Row("r");
  auto* c1 = new Row("c1");
  auto* g1 = new Row("g1");
  auto* c2 = new Row("c2");
  auto* s = new Row("s");
  tree->addObject(r);
  tree->addObject(c1, r);
  tree->addObject(g1, c1);
  tree->addObject(c2, r);
  tree->addObject(s);
  auto walk = [&](ICnrCtl::ObjectCursor cursor) {
    Strings result;
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) result.push_back(nameOf(tree->objectAt(cursor)));
    return result;
  };
  EXPECT_EQ(walk(ICnrCtl::ObjectCursor(*tree)), (Strings{"r", "c1", "g1", "c2", "s"}));
  EXPECT_EQ(walk(ICnrCtl::ObjectCursor(*tree, r)), (Strings{"c1", "c2"}));
  // A null parent stands for the top level, so this gives r and s, not the whole tree.
  EXPECT_EQ(walk(ICnrCtl::ObjectCursor(*tree, nullptr)), (Strings{"r", "s"}));
  EXPECT_EQ(walk(ICnrCtl::ObjectCursor(*tree, r, false)), (Strings{"c1", "g1", "c2"}));
  EXPECT_EQ(names(tree->descendentsOf(r)), (Strings{"c1", "g1", "c2"}));

  // A cursor over the tree stays valid while only another container changes.
  ICnrCtl::ObjectCursor overTree(*tree, r, false);
  overTree.setToFirst();
  list->addObject(c1);
  list->addObject(g1);
  list->removeObject(c1);
  // The list has just lost c1, but the cursor was made over the tree and still yields its object
  // when the list is asked.
  EXPECT_EQ(nameOf(list->objectAt(overTree)), "c1");
  overTree.setToNext();
  EXPECT_EQ(nameOf(overTree.current()), "g1");

  ICnrCtl multi(9, &top, &top, IRectangle(), ICnrCtl::Style(ICnrCtl::multipleSelection));
  multi.addObject(r);
  multi.addObject(c2);
  multi.setSelected(c2);
  multi.setSelected(r);
  // c2 was selected first and through another container, yet the walk gives r, c2: selection is
  // shared, and the order is that of the tree being walked.
  EXPECT_EQ(walk(ICnrCtl::ObjectCursor(*tree, ICnrCtl::ObjectCursor::selectedObjects)), (Strings{"r", "c2"}));
  multi.removeAllObjects();

  ICnrCtl::ColumnCursor columns(*tree);
  // The tree was given no columns, so there is no first one and the call returns false.
  EXPECT_FALSE(columns.setToFirst());
}

// Removing at a cursor moves the cursor on to the next object that remains, so a loop can remove
// as it goes.
TEST_F(Containers, RemoveObjectAtMovesOnAndRemoveSelectedTakesTheFirstInTreeView) {
  auto* a = new Row("a");
  auto* b = new Row("b");
  auto* b1 = new Row("b1");
  auto* c = new Row("c");
  tree->addObject(a);
  tree->addObject(b);
  tree->addObject(b1, b);
  tree->addObject(c);

  ICnrCtl::ObjectCursor cursor(*tree);
  cursor.setToFirst();
  cursor.setToNext();  // b
  // b takes b1 along, so the cursor has to land on c, not on the child that has just left.
  tree->removeObjectAt(cursor);
  EXPECT_EQ(nameOf(cursor.current()), "c");  // past b's subtree
  tree->removeObjectAt(cursor);
  // c was the last object, so nothing is left to move on to.
  EXPECT_FALSE(cursor.isValid());
  EXPECT_EQ(names(tree->shownObjects()), (Strings{"a"}));

  // b comes back without its child b1, which stays outside; the top level is now a, b, c.
  tree->addObject(b);
  tree->addObject(c);
  ICnrCtl multi(9, &top, &top, IRectangle(), ICnrCtl::Style(ICnrCtl::multipleSelection));
  multi.addObject(a);
  multi.addObject(c);
  multi.setSelected(a);
  multi.setSelected(c);
  // Both a and c are selected, but in tree view one call takes out just the first of them, leaving
  // b and c.
  tree->removeSelectedObjects();
  EXPECT_EQ(names(tree->shownObjects()), (Strings{"b", "c"}));
  multi.showDetailsView();
  multi.removeSelectedObjects();  // details view: every selected object
  EXPECT_EQ(multi.objectCount(), 0u);

  ICnrCtl::TextCursor text(*tree, "c");
  ASSERT_TRUE(text.setToFirst());
  // A text cursor moves on to the next match, not to the next row; no other row matches "c", so it
  // ends invalid although b remains.
  tree->removeObjectAt(text);
  EXPECT_FALSE(text.isValid());
  EXPECT_EQ(names(tree->shownObjects()), (Strings{"b"}));
  // These three are in no container by now; b is still in the tree and is left to TearDown.
  delete a;
  delete b1;
  delete c;
}

// A column knows its text by the member's byte offset within the object, so the view can read
// pidText without knowing the Row type.
TEST_F(Containers, DetailsViewShowsColumnTextsAtTheirDataOffsets) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  auto* column = new IContainerColumn(offsetof(Row, pidText));
#pragma GCC diagnostic pop
  column->setHeadingText("PID");
  list->addColumn(column);
  list->setDeleteColumnsOnClose();
  list->addObject(new Row("init", "1"));
  list->addObject(new Row("sh", "42"));
  // viewRows reads the first column, so in details view it gives the PID texts, not the names.
  EXPECT_EQ(viewRows(*list), (Strings{"1", "42"}));
  EXPECT_EQ(viewOf(*list)->model()->headerData(0, Qt::Horizontal).toString(), QString("PID"));

  // A copy takes the heading but not the place in the list: it has no container, and the column
  // cursor finds the original alone.
  IContainerColumn copy(*column);
  EXPECT_EQ(copy.headingText(), IString("PID"));
  EXPECT_EQ(copy.container(), nullptr);
  ICnrCtl::ColumnCursor columns(*list);
  ASSERT_TRUE(columns.setToFirst());
  EXPECT_EQ(columns.current(), column);
  EXPECT_FALSE(columns.setToNext());
}

// What the user does in the Qt view must change the same state and send the same notes as the
// container's own calls.
TEST_F(Containers, UserActionsInTheViewGoThroughTheSameOperations) {
  top.sizeTo(ISize(300, 200));
  tree->moveSizeTo(IRectangle(0, 0, 300, 200));
  IWindowAccess::widget(&top)->show();
  ICnrObj* rows[40];
  for (int i = 0; i < 40; ++i) {
    rows[i] = new Row("row" + std::to_string(i));
    // Row 0 is the parent of the other 39, enough rows to scroll in a view 200 high.
    tree->addObject(rows[i], i == 0 ? nullptr : rows[0]);
  }
  QTreeView* view = viewOf(*tree);
  QModelIndex first = view->model()->index(0, 0);

  view->expand(first);  // as a click on the expander does
  EXPECT_TRUE(tree->isExpanded(rows[0]));
  EXPECT_EQ(notes.notes, (Strings{"expanded:row0@2"}));

  notes.notes.clear();
  view->setFocus();
  // Making a row current moves the cursor and the selection together, with the cursor's note
  // first. The Down key below gives the same order: both cursor notes, then both selection notes.
  view->setCurrentIndex(first);
  EXPECT_EQ(notes.notes, (Strings{"gained:row0@2", "selected:row0@2"}));
  notes.notes.clear();
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_TRUE(tree->isCursored(rows[1]));
  EXPECT_EQ(notes.notes, (Strings{"lost:row0@2", "gained:row1@2", "deselected:row0@2", "selected:row1@2"}));

  notes.notes.clear();
  QTest::keyClick(view, Qt::Key_F1);
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(notes.notes, (Strings{"help:row1", "enter:row1"}));

  notes.notes.clear();
  view->verticalScrollBar()->setValue(30);  // as the scroll bar or the wheel does
  EXPECT_EQ(notes.notes, (Strings{"vscroll:30@2"}));
  notes.notes.clear();
  // An angle delta of -120 is one notch of a common wheel towards the user.
  QWheelEvent wheel(QPointF(20, 20), view->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &wheel);
  ASSERT_EQ(notes.notes.size(), 1u);
  // How far one notch scrolls depends on the desktop's settings, so only the kind of the note is
  // compared, not the amount.
  EXPECT_EQ(notes.notes[0].rfind("vscroll:", 0), 0u);
  // Puts the bar back to a known position, so that scrolling by -10 must end at 30 - 10 = 20.
  view->verticalScrollBar()->setValue(30);
  notes.notes.clear();
  tree->scrollVertically(-10);
  EXPECT_EQ(notes.notes, (Strings{"vscroll:-10@2"}));
  EXPECT_EQ(tree->verticalScrollPosition(), 20);

  notes.notes.clear();
  // Scrolling left the cursor on row1, which this collapse hides.
  view->collapse(first);
  EXPECT_FALSE(tree->isExpanded(rows[0]));
  // The cursor leaves the row that the collapse hid for the collapsed one.
  ASSERT_GE(notes.notes.size(), 3u);
  // Only the first three notes are compared, since the shorter content may also move the scroll
  // bar and add a scroll note.
  EXPECT_EQ(Strings(notes.notes.begin(), notes.notes.begin() + 3),
            (Strings{"lost:row1@2", "gained:row0@2", "collapsed:row0@2"}));
  IWindowAccess::widget(&top)->hide();
}

// The new text is offered to the handlers first, and the answer true lets the container store it.
TEST_F(Containers, AnInPlaceEditIsStoredOnlyWhenAHandlerTakesTheNewText) {
  struct Taker : ICnrHandler {
    bool take = true;
    Strings texts;
    bool dispatchHandlerEvent(IEvent& e) override {
      auto* edit = dynamic_cast<ICnrEditEvent*>(&e);
      // Returning false leaves other events, and other edit notifications, to the handlers that
      // follow.
      if (!edit || edit->notificationId() != CN_REALLOCPSZ) return false;
      // Noted before the answer is given, so a refused text is in the list as well.
      texts.push_back(edit->newText().str());
      return take;
    }
  } taker;
  taker.handleEventsFor(tree);
  taker.handleEventsFor(list);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  // Both columns show the same member and differ only in enableDataUpdate, so that alone decides
  // whether an editor opens.
  auto* updatable = new IContainerColumn(offsetof(Row, pidText));
  auto* fixed = new IContainerColumn(offsetof(Row, pidText));
#pragma GCC diagnostic pop
  updatable->enableDataUpdate();
  list->addColumn(updatable);
  list->addColumn(fixed);
  list->setDeleteColumnsOnClose();
  auto* row = new Row("name", "7");
  tree->addObject(row);
  list->addObject(row);
  top.sizeTo(ISize(400, 200));
  tree->moveSizeTo(IRectangle(0, 0, 200, 200));
  list->moveSizeTo(IRectangle(200, 0, 400, 200));
  IWindowAccess::widget(&top)->show();
  IWindowAccess::widget(&top)->activateWindow();
  // Qt gives a focus widget only while one of the program's windows is active, and editCell finds
  // its editor by the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(IWindowAccess::widget(&top)));

  // Types a text into the editor that F2 opens on the cursored cell; false
  // when none opens.
  auto editCell = [&](ICnrCtl* container, int column, const char* text) {
    QTreeView* view = viewOf(*container);
    container->setCursor(row);
    // The cursor picks only the row; the view's current index also picks the column to edit.
    view->setCurrentIndex(view->model()->index(0, column));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    // An editor is a child of the viewport. If the focus is anywhere else, F2 opened none.
    if (!editor || editor->parentWidget() != view->viewport()) return false;
    // Selects the old text so that the typing replaces it and does not add to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the editor commits once it has seen the key
    return true;
  };
  ASSERT_TRUE(editCell(tree, 0, "renamed"));
  EXPECT_EQ(row->iconText(), IString("renamed"));
  EXPECT_EQ(viewRows(*tree), Strings{"renamed"});
  ASSERT_TRUE(editCell(list, 0, "8"));
  EXPECT_EQ(row->pidText, IString("8"));
  EXPECT_EQ(viewRows(*list), Strings{"8"});
  ASSERT_TRUE(editCell(list, 0, "8"));  // unchanged: nothing to store
  taker.take = false;
  ASSERT_TRUE(editCell(list, 0, "9"));
  // The handler saw "9" but refused it, so the member keeps the 8 stored before.
  EXPECT_EQ(row->pidText, IString("8"));
  // Four edits were finished but three texts arrived: entering the same "8" again asks no handler.
  EXPECT_EQ(taker.texts, (Strings{"renamed", "8", "9"}));
  EXPECT_FALSE(editCell(list, 1, "10"));  // data update off
  IWindowAccess::widget(&top)->hide();
}

// Changes made while drawing is off must appear together afterwards, with the expansion and the
// cursor as they were.
TEST_F(Containers, DrawingOffBatchesChangesAndKeepsTheViewsState) {
  auto* r = new Row("r");
  tree->addObject(r);
  tree->expand(r);
  tree->setCursor(r);
  tree->disableUpdate();
  // A null predecessor puts each new row first among r's children, so c0 to c4 end up in reverse
  // order.
  for (int i = 0; i < 5; ++i) tree->addObjectAfter(new Row("c" + std::to_string(i)), nullptr, r);
  tree->enableUpdate();
  EXPECT_EQ(viewRows(*tree), (Strings{"r", "c4", "c3", "c2", "c1", "c0"}));
  EXPECT_EQ(viewOf(*tree)->currentIndex(), viewOf(*tree)->model()->index(0, 0));

  list->setRefreshOff();
  for (ICnrObj* o : tree->descendentsOf(r)) list->addObject(o);
  // In the order c4, c3, c2, c1, c0, position 1 is c3. It leaves the list only, so the tree's
  // position 2 is still c2 further down.
  list->removeObject(tree->descendentsOf(r)[1]);
  list->setRefreshOn();
  EXPECT_EQ(viewRows(*list), (Strings{"c4", "c2", "c1", "c0"}));

  // Hidden rows keep their place.
  ICnrObj* c2 = tree->descendentsOf(r)[2];
  list->hideObject(c2);
  EXPECT_EQ(viewRows(*list), (Strings{"c4", "c1", "c0"}));
  list->showObject(c2);
  EXPECT_EQ(viewRows(*list), (Strings{"c4", "c2", "c1", "c0"}));
}

// The list serves as a mirror beside the tree, so the same object must stand at the same height in
// both.
TEST_F(Containers, TreeRowsAndListRowsStandLevel) {
  top.sizeTo(ISize(400, 300));
  tree->moveSizeTo(IRectangle(0, 0, 200, 300));
  list->moveSizeTo(IRectangle(200, 0, 400, 300));
  // The tree has no column headings; its title gives it a header to match the one above the list's
  // columns.
  tree->showTitle();
  list->setLineSpacing(10);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  auto* column = new IContainerColumn(offsetof(Row, pidText));
#pragma GCC diagnostic pop
  column->setHeadingText("PID");
  list->addColumn(column);
  list->setDeleteColumnsOnClose();
  tree->setFont(IFont("Helv", 8));
  list->setFont(IFont("Helv", 8));
  IWindowAccess::widget(&top)->show();
  auto* r = new Row("root");
  tree->addObject(r);
  tree->expand(r);
  // The list holds root and its children as one flat run, in the order in which the expanded tree
  // shows them.
  list->addObject(r);
  for (int i = 0; i < 30; ++i) {
    auto* c = new Row("c" + std::to_string(i), std::to_string(i));
    tree->addObject(c, r);
    list->addObject(c);
  }
  QApplication::processEvents();
  QTreeView* tv = viewOf(*tree);
  QTreeView* lv = viewOf(*list);
  EXPECT_EQ(tv->header()->height(), lv->header()->height());
  EXPECT_EQ(tv->viewport()->height(), lv->viewport()->height());
  QModelIndex ti = tv->model()->index(0, 0);
  QModelIndex li = lv->model()->index(0, 0);
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(ti.isValid() && li.isValid());
    EXPECT_EQ(tv->visualRect(ti).top(), lv->visualRect(li).top()) << "row " << i;
    EXPECT_EQ(tv->visualRect(ti).height(), lv->visualRect(li).height()) << "row " << i;
    // indexBelow follows the rows as shown, so it steps from root into its children in the tree
    // and to the next row in the list.
    ti = tv->indexBelow(ti);
    li = lv->indexBelow(li);
  }
  IWindowAccess::widget(&top)->hide();
}

// Setting the colour a second time to the same value changes nothing, so the count stays at 1.
TEST_F(Containers, BackgroundColourIsTheViewsAndIsReportedOnce) {
  struct Colours : IHandler {
    int changes = 0;
    bool dispatchHandlerEvent(IEvent& e) override {
      if (e.eventId() == WM_PRESPARAMCHANGED && e.parameter1() == PP_BACKGROUNDCOLOR) ++changes;
      return false;
    }
  } colours;
  colours.handleEventsFor(list);
  list->setColor(ICnrCtl::background, IColor(1, 2, 3));
  list->setColor(ICnrCtl::background, IColor(1, 2, 3));
  EXPECT_EQ(colours.changes, 1);
  EXPECT_EQ(list->color(ICnrCtl::background), IColor(1, 2, 3));
  // The view paints its background from the palette's Base colour, so the colour must have arrived
  // there.
  EXPECT_EQ(viewOf(*list)->viewport()->palette().color(QPalette::Base), QColor(1, 2, 3));
  EXPECT_EQ(list->backgroundColor(), IColor(1, 2, 3));
}

// An exception must not travel through Qt's event code. One raised by a user action goes to the
// application's reporter, one raised by a program call to the caller.
TEST_F(Containers, AnExceptionFromAHandlerOfAUserActionIsReportedAndTheProgramGoesOn) {
  struct Refusing : ICnrHandler {
    bool treeExpanded(ICnrObj*, ICnrCtl*) override { throw IInvalidRequest("no expanding today"); }
  } refusing;
  refusing.handleEventsFor(tree);
  std::vector<std::string> reported;
  IApplication::current().setExceptionReporter([&](const IException& e) { reported.push_back(e.text().str()); });
  auto* r = new Row("r");
  tree->addObject(r);
  tree->addObject(new Row("c"), r);
  QTreeView* view = viewOf(*tree);
  view->expand(view->model()->index(0, 0));
  // The reporter refers to a local vector and the application outlives this test, so it is taken
  // out before the vector goes.
  IApplication::current().setExceptionReporter(nullptr);
  EXPECT_EQ(reported, Strings{"no expanding today"});
  // The object was expanded before the handler was told, and the exception does not undo that.
  EXPECT_TRUE(tree->isExpanded(r));
  // Called by the program, the exception reaches the caller.
  tree->collapse(r);
  EXPECT_THROW(tree->expand(r), IInvalidRequest);
}
