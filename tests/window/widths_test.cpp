// Texts wider than their panes: a program name deep in the tree, a report
// line of a process with many libraries and a PPID in a narrow PID/PPID
// list stand whole in their columns, and each view's horizontal scroll bar
// brings the end of the text into view. The columns follow the rows that
// come and go, and a new font.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <functional>
#include <optional>

#include "panes.h"

namespace {

const std::string kLongName =
    "/tmp/kelmsort-widths-0123456789abcdef/a/rather/deep/directory/of/build/output/bin/tgtparent";

// The shell 20 (below PID 1) runs the program of the long name as 21; 21's
// module imports forty libraries, so its report has a long import line.
// With `withLong` false, 21 has ended.
std::vector<unsigned char> widthsReading(bool withLong) {
  ReadingBuilder builder;
  builder.module({.handle = 1, .name = "/bin/sh"});
  std::vector<USHORT> imports;
  for (USHORT h = 3; h < 43; ++h) {
    builder.module({.handle = h, .name = "/lib/libpart" + std::to_string(h) + ".so"});
    imports.push_back(h);
  }
  builder.module({.handle = 2, .name = kLongName, .imports = imports});
  builder.process({.pid = 20, .ppid = 1, .module = 1, .threads = {{.tid = 1}}});
  if (withLong) builder.process({.pid = 21, .ppid = 20, .module = 2, .threads = {{.tid = 1}}});
  return builder.build();
}

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Where a cell's text stands in its view as the view is scrolled now: where
// the style begins it, the room the style gives it (past which it would be
// cut), and the width that the whole text needs, all in viewport pixels.
struct CellText {
  int left;
  int room;
  int advance;
};

CellText cellText(QTreeView* view, const QModelIndex& index) {
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.rect = view->visualRect(index);
  option.text = index.data().toString();
  option.features = QStyleOptionViewItem::HasDisplay;
  option.font = view->font();
  option.fontMetrics = QFontMetrics(view->font());
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.index = index;
  option.widget = view;
  QStyle* style = view->style();
  QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
  int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  return {text.left() + margin, text.width() - 2 * margin, option.fontMetrics.horizontalAdvance(option.text)};
}

// The rightmost pixel of the row's band, as the view draws it, that is not
// the background; -1 when the band is blank.
int inkRight(QTreeView* view, const QModelIndex& index) {
  QImage image = view->viewport()->grab().toImage();
  QRect band = view->visualRect(index).intersected(image.rect());
  QRgb background = view->palette().color(QPalette::Base).rgb();
  int right = -1;
  for (int y = band.top(); y <= band.bottom(); ++y)
    for (int x = image.width() - 1; x > right; --x)
      if (image.pixel(x, y) != background) {
        right = x;
        break;
      }
  return right;
}

QModelIndex findRow(QTreeView* view, int column, const std::function<bool(const QString&)>& matches) {
  for (QModelIndex i = view->model()->index(0, 0); i.isValid(); i = view->indexBelow(i))
    if (matches(i.sibling(i.row(), column).data().toString())) return i.sibling(i.row(), column);
  return QModelIndex();
}

// The text of the cell is whole in its column, the view's horizontal scroll
// bar reaches it, and at the bar's end the whole text is drawn inside the
// viewport.
void expectWholeAndReachable(QTreeView* view, const QModelIndex& index) {
  ASSERT_TRUE(index.isValid());
  view->scrollTo(index);
  QScrollBar* bar = view->horizontalScrollBar();
  bar->setValue(0);
  settle();
  CellText start = cellText(view, index);
  int viewport = view->viewport()->width();
  ASSERT_GT(start.left + start.advance, viewport) << "the text should be wider than its pane";
  EXPECT_GE(start.room, start.advance) << "the column cuts the text \"" << index.data().toString().toStdString() << "\"";
  ASSERT_GT(bar->maximum(), 0) << "the horizontal scroll bar has no range";

  bar->setValue(bar->maximum());
  settle();
  CellText end = cellText(view, index);
  EXPECT_EQ(end.left, start.left - bar->maximum());
  EXPECT_LE(end.left + end.advance, viewport) << "the text's end stays right of the viewport";
  int ink = inkRight(view, index);
  EXPECT_GE(ink, end.left + end.advance - 3) << "the drawn text stops short of its end (cut or elided)";
  EXPECT_LT(ink, viewport);
  bar->setValue(0);
  settle();
}

struct Widths : testing::Test {
  std::optional<InstalledReading> reading{std::in_place, widthsReading(true)};
  Panes panes;

  void SetUp() override {
    panes.showActive();
    panes.tree->fillTree();
    panes.tree->selectProcess(0);
    panes.tree->showDetails(21);
    settle();
  }
  void TearDown() override { IWindowAccess::widget(panes.top)->hide(); }

  QTreeView* tree() const { return Panes::viewOf(panes.tree); }
  QTreeView* list() const { return Panes::viewOf(panes.list); }
  QTreeView* details() const { return Panes::viewOf(panes.details); }
  QModelIndex longTreeRow() const {
    return findRow(tree(), 0, [](const QString& text) { return text.toStdString() == kLongName; });
  }
  // The widest line of the report.
  QModelIndex longestLine() const {
    QFontMetrics metrics(details()->font());
    QModelIndex widest;
    for (QModelIndex i = details()->model()->index(0, 0); i.isValid(); i = details()->indexBelow(i))
      if (!widest.isValid() || metrics.horizontalAdvance(i.data().toString()) > metrics.horizontalAdvance(widest.data().toString()))
        widest = i;
    return widest;
  }
  int treeRange() const { return tree()->horizontalScrollBar()->maximum(); }
};

}  // namespace

TEST_F(Widths, TextsWiderThanTheirPanesStandWholeAndScrollIntoView) {
  ASSERT_EQ(panes.treeShows(), (std::vector<std::string>{"0", "20", "21"}));
  {
    SCOPED_TRACE("the tree's long program name");
    expectWholeAndReachable(tree(), longTreeRow());
  }
  {
    SCOPED_TRACE("the report's import line");
    expectWholeAndReachable(details(), longestLine());
  }
  {
    SCOPED_TRACE("a PPID in a narrow PID/PPID list");
    panes.list->moveSizeTo(IRectangle(300, 200, 360, 400));
    settle();
    expectWholeAndReachable(list(), findRow(list(), 1, [](const QString& text) { return text == "20"; }));
  }
}

TEST_F(Widths, TheTreeScrollsSidewaysAloneAndStaysLevelWithTheList) {
  panes.tree->scrollVertically(5);
  settle();
  QScrollBar* treeBar = tree()->horizontalScrollBar();
  ASSERT_GT(treeBar->maximum(), 0);
  treeBar->setValue(treeBar->maximum());
  settle();
  EXPECT_EQ(list()->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(tree()->viewport()->height(), list()->viewport()->height());
  EXPECT_EQ(tree()->verticalScrollBar()->value(), list()->verticalScrollBar()->value());
  QModelIndex treeRow = longTreeRow();
  QModelIndex listRow = findRow(list(), 0, [](const QString& text) { return text == "21"; });
  EXPECT_EQ(tree()->visualRect(treeRow).top(), list()->visualRect(listRow).top());
  EXPECT_EQ(tree()->visualRect(treeRow).height(), list()->visualRect(listRow).height());
}

TEST_F(Widths, TheColumnsFollowTheRowsShownAndTheFont) {
  ASSERT_GT(treeRange(), 0);
  PartObj* shell = panes.row(20);

  // A collapse hides the long row: nothing is left to scroll to. Expanding
  // brings it back whole.
  panes.tree->collapse(shell);
  settle();
  EXPECT_EQ(treeRange(), 0);
  EXPECT_EQ(tree()->header()->sectionSize(0), tree()->viewport()->width());
  panes.tree->expand(shell);
  settle();
  expectWholeAndReachable(tree(), longTreeRow());

  // A larger font: the texts are measured again and still stand whole.
  int before = tree()->header()->sectionSize(0);
  panes.tree->setFont(IFont("Helv", 14));
  panes.details->setFont(IFont("Helv", 14));
  settle();
  EXPECT_GT(tree()->header()->sectionSize(0), before);
  {
    SCOPED_TRACE("in the larger font");
    expectWholeAndReachable(tree(), longTreeRow());
    expectWholeAndReachable(details(), longestLine());
  }

  // The report of the shell has no long line; a rebuild without the long
  // program leaves the tree nothing to scroll to either.
  panes.tree->showDetails(20);
  settle();
  EXPECT_EQ(details()->horizontalScrollBar()->maximum(), 0);
  reading.reset();
  reading.emplace(widthsReading(false));
  panes.tree->fillTree();
  panes.tree->selectProcess(0);
  settle();
  EXPECT_EQ(panes.treeShows(), (std::vector<std::string>{"0", "20"}));
  EXPECT_EQ(treeRange(), 0);
}
