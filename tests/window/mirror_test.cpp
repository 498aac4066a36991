// The PID/PPID list as the mirror of the tree's shown rows, through every
// expansion, collapse, addition and removal.
#include "panes.h"

using Strings = std::vector<std::string>;

namespace {

// root -> 10 -> 11 -> 12, 10 -> 13, root -> 20 -> 21.
const std::vector<Proc> kDeep = {{10, 0, "/bin/a"}, {20, 1, "/bin/e"}, {11, 10, "/bin/b"},
                                 {13, 10, "/bin/d"}, {12, 11, "/bin/c"}, {21, 20, "/bin/f"}};

struct Mirror : testing::Test {
  InstalledReading reading{readingOf(kDeep)};
  Panes panes;
  void SetUp() override { panes.tree->fillTree(); }
};

}  // namespace

TEST_F(Mirror, ExpandAndCollapseKeepTheListTheTreesShownRows) {
  DetailsTreeContainer& tree = *panes.tree;
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "10", "20"}));
  tree.expand(panes.row(10));
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "10", "11", "13", "20"}));
  tree.expand(panes.row(11));
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "10", "11", "12", "13", "20"}));
  panes.expectMirror("after expanding 10 and 11");

  tree.collapse(panes.row(10));  // every shown descendant leaves, at any depth
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "10", "20"}));
  panes.expectMirror("after collapsing 10");
  tree.expand(panes.row(10));  // 11 kept its expansion
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "10", "11", "12", "13", "20"}));
  panes.expectMirror("after expanding 10 again");

  // With 11 expanded below a collapsed 10, expanding the root shows neither
  // 11's children nor 10's.
  tree.collapse(panes.row(10));
  tree.collapse(tree.topNode());
  EXPECT_EQ(panes.listHolds(), (Strings{"0"}));
  tree.expand(tree.topNode());
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "10", "20"}));
  panes.expectMirror("after expanding the root");

  tree.collapseTree();
  EXPECT_EQ(panes.listHolds(), Strings{"0"});
  panes.expectMirror("after collapseTree");
  tree.expandTree();
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "10", "11", "12", "13", "20", "21"}));
  panes.expectMirror("after expandTree");
}

TEST_F(Mirror, ExpansionThroughTheListOrTheTreesViewIsMirroredToo) {
  // Expanding 20 through the list: the tree shows its children, and the list
  // takes them in below 20.
  panes.list->expand(panes.row(20));
  EXPECT_TRUE(panes.tree->isExpanded(panes.row(20)));
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "10", "20", "21"}));
  panes.expectMirror("after expanding through the list");

  // The user clicks the expander of 10 in the tree, then collapses it again.
  QTreeView* view = Panes::viewOf(panes.tree);
  QModelIndex ten = view->model()->index(0, 0, view->model()->index(0, 0));
  ASSERT_EQ(ten.data().toString(), QString("/bin/a"));
  view->expand(ten);
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "10", "11", "13", "20", "21"}));
  panes.expectMirror("after the user expanded 10");
  view->collapse(ten);
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "10", "20", "21"}));
  panes.expectMirror("after the user collapsed 10");
}

TEST_F(Mirror, AddObjectPlacesTheRowWhereTheTreeShowsIt) {
  DetailsTreeContainer& tree = *panes.tree;
  PartObj* root = tree.topNode();
  tree.expand(panes.row(10));
  tree.expand(panes.row(11));
  // A new child of the root goes after the root's last shown row.
  auto* c3 = new PartObj("c3", 30, 0);
  tree.addObject(c3, root);
  EXPECT_EQ(panes.listHolds().back(), "30");
  panes.expectMirror("after adding c3 below the root");

  // Below the collapsed 20: the list does not change.
  Strings before = panes.listHolds();
  tree.addObject(new PartObj("g", 31, 20), panes.row(20));
  EXPECT_EQ(panes.listHolds(), before);

  // Below 10, whose last child 13 is collapsed: directly after 13.
  tree.addObject(new PartObj("h", 32, 10), panes.row(10));
  panes.expectMirror("after adding below 10");
  // Below 10 again, when its last child (32) has shown rows of its own:
  // after those rows.
  tree.addObject(new PartObj("i", 33, 32), panes.row(32));
  tree.expand(panes.row(32));
  tree.addObject(new PartObj("j", 34, 10), panes.row(10));
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "10", "11", "12", "13", "32", "33", "34", "20", "30"}));
  panes.expectMirror("after adding below a child with shown rows");

  // A new top-level object is appended to both and expanded.
  auto* top = new PartObj("top", 40, 0);
  tree.addObject(top);
  EXPECT_EQ(panes.listHolds().back(), "40");
  EXPECT_TRUE(panes.list->isExpanded(top));
}

TEST_F(Mirror, AddObjectAfterFollowsTheTreeRow) {
  DetailsTreeContainer& tree = *panes.tree;
  PartObj* root = tree.topNode();
  tree.expand(panes.row(10));
  // First among the root's children: directly after the root's row.
  tree.addObjectAfter(new PartObj("first", 50, 0), nullptr, root);
  // After the expanded 10: below 10's shown rows.
  tree.addObjectAfter(new PartObj("after10", 51, 0), panes.row(10), root);
  // At the top level, first.
  tree.addObjectAfter(new PartObj("top", 52, 0), nullptr, nullptr);
  // Below the collapsed 20: only the tree.
  tree.addObjectAfter(new PartObj("under20", 53, 20), nullptr, panes.row(20));
  EXPECT_FALSE(panes.list->containsObject(panes.row(53)));
  EXPECT_EQ(panes.listHolds(), (Strings{"52", "0", "50", "10", "11", "13", "51", "20"}));
  panes.expectMirror("after addObjectAfter");
}

TEST_F(Mirror, RemovalsLeaveBothContainersAndDeleteNothing) {
  DetailsTreeContainer& tree = *panes.tree;
  tree.expandTree();
  std::size_t records = ICnrObj::recordCount();

  // An object with shown descendants: all of them leave the list too.
  PartObj* ten = panes.row(10);
  std::vector<ICnrObj*> gone = tree.descendentsOf(ten);
  gone.push_back(ten);
  tree.removeObject(ten);
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "20", "21"}));
  panes.expectMirror("after removeObject");
  EXPECT_EQ(ICnrObj::recordCount(), records);
  for (ICnrObj* row : gone) delete row;

  // removeObjectAt: the last object leaves both and the cursor is invalid.
  ICnrCtl::ObjectCursor cursor(tree);
  cursor.setToFirst();
  while (cursor.current() != panes.row(21)) cursor.setToNext();
  PartObj* last = panes.row(21);
  tree.removeObjectAt(cursor);
  EXPECT_FALSE(cursor.isValid());
  EXPECT_FALSE(panes.list->containsObject(last));
  delete last;
  // On another object, the cursor moves on to the one after it.
  auto* extra = new PartObj("x", 60, 0);
  tree.addObject(extra, tree.topNode());
  cursor.setToFirst();
  cursor.setToNext();  // 20
  PartObj* twenty = panes.row(20);
  tree.removeObjectAt(cursor);
  EXPECT_EQ(cursor.current(), extra);
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "60"}));
  delete twenty;
  panes.expectMirror("after removeObjectAt");

  // removeSelectedObjects: nothing selected, nothing happens; two selected
  // (one through a container that selects several), the first goes.
  tree.removeSelectedObjects();
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "60"}));
  auto* another = new PartObj("y", 61, 0);
  tree.addObject(another, tree.topNode());
  ICnrCtl multi(9, panes.top, panes.top, IRectangle(), ICnrCtl::Style(ICnrCtl::multipleSelection));
  multi.addObject(extra);
  multi.addObject(another);
  multi.setSelected(another);
  multi.setSelected(extra);
  multi.removeAllObjects();
  tree.removeSelectedObjects();
  EXPECT_FALSE(tree.containsObject(extra));
  EXPECT_TRUE(tree.containsObject(another));
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "61"}));
  delete extra;

  // removeAllObjects: both empty, nothing deleted.
  records = ICnrObj::recordCount();
  PartObj* root = tree.topNode();
  tree.removeAllObjects();
  EXPECT_EQ(tree.objectCount(), 0u);
  EXPECT_EQ(panes.list->objectCount(), 0u);
  EXPECT_EQ(ICnrObj::recordCount(), records);
  delete root;
  delete another;
}

TEST_F(Mirror, DeletingARowTakesItOutOfBothContainers) {
  panes.tree->expandTree();
  PartObj* twelve = panes.row(12);
  delete twelve;
  EXPECT_EQ(panes.listHolds(), (Strings{"0", "10", "11", "13", "20", "21"}));
  panes.expectMirror("after deleting a row");
}
