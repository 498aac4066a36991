// A container's columns follow the widest text of the rows it shows: rows
// that a collapse or a hide takes out of view, a renamed row, another view,
// and a column that the user resizes by hand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <functional>

#include "cnrfixture.h"
#include "platform/ui/icnrcol.h"
#include "platform/ui/private/cnrwidths.h"

namespace {

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

const std::string kLong(120, 'W');

struct Step {
  const char* what;
  std::function<void()> act;
  bool reachable;  // whether the long text is shown and lies beyond the viewport
};

}  // namespace

TEST(ColumnWidths, ACellIsAsWideAsItsTextShapedInTheFont) {
  // Texts of digits are added up from the digits' advances; in every font
  // the result is the shaped text's own width.
  const std::vector<QFont> fonts = {iui::toQFont(IFont("Helv", 8)), QFont("DejaVu Sans Mono", 10),
                                    QFont("DejaVu Serif", 13, QFont::Bold, true)};
  const std::vector<std::string> texts = {"0", "17", "65535", "4294967295", "1111111111", "/usr/bin/openbox",
                                          "\nline", "0107 0106"};
  for (const QFont& font : fonts) {
    ICnrTextMeasure measure(font, 9);
    QFontMetrics metrics(font);
    for (const std::string& text : texts) {
      SCOPED_TRACE(font.family().toStdString() + " " + text);
      int shaped = metrics.horizontalAdvance(iui::shownText(IString(text))) + 9;
      EXPECT_EQ(measure.cellWidth(IString(text)), shaped);
      EXPECT_EQ(measure.cellWidth(IString(text)), shaped) << "measured again, from what the measure keeps";
    }
  }
}

TEST(ColumnWidths, FollowTheWidestTextOfTheShownRows) {
  IWindow top(1, nullptr);
  auto* cnr = new ICnrCtl(2, &top, &top);
  cnr->setDeleteObjectsOnClose();
  top.sizeTo(ISize(240, 200));
  cnr->moveSizeTo(IRectangle(0, 0, 240, 200));
  IWindowAccess::widget(&top)->show();
  QTreeView* view = viewOf(*cnr);
  auto* parent = new Row("parent");
  auto* child = new Row(kLong);
  cnr->addObject(parent);
  cnr->addObject(child, parent);

  auto range = [&] { return view->horizontalScrollBar()->maximum(); };
  // The child's cell holds the whole text.
  auto childIsWhole = [&] {
    QModelIndex index = view->model()->index(0, 0, view->model()->index(0, 0));
    return view->visualRect(index).width() >= QFontMetrics(view->font()).horizontalAdvance(child->iconText().c_str());
  };
  std::vector<Step> steps = {
      {"below a collapsed parent", [] {}, false},
      {"its parent expanded", [&] { cnr->expand(parent); }, true},
      {"hidden", [&] { cnr->hideObject(child); }, false},
      {"shown again", [&] { cnr->showObject(child); }, true},
      {"renamed short", [&] { child->setIconText("c"); }, false},
      {"renamed long", [&] { child->setIconText(kLong); }, true},
      {"in details view, where only the top level shows", [&] { cnr->showDetailsView(); }, false},
      {"back in tree-text view", [&] { cnr->showTreeTextView(); }, true},
      {"in a larger font", [&] { cnr->setFont(IFont("Helv", 16)); }, true},
      {"its parent collapsed", [&] { cnr->collapse(parent); }, false},
      {"taken out", [&] {
         cnr->expand(parent);
         cnr->removeObject(child);
         delete child;
         child = nullptr;
       }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    settle();
    if (step.reachable) {
      EXPECT_GT(range(), 0);
      EXPECT_TRUE(childIsWhole());
      EXPECT_GE(view->header()->sectionSize(0) - range(), view->viewport()->width() - 1);
    } else {
      EXPECT_EQ(range(), 0);
      EXPECT_EQ(view->header()->sectionSize(0), view->viewport()->width());
    }
  }
  delete cnr;
}

TEST(ColumnWidths, TheLastColumnFillsTheViewWhenTheUserNarrowsAnother) {
  IWindow top(1, nullptr);
  auto* cnr = new ICnrCtl(2, &top, &top, IRectangle(), ICnrCtl::defaultStyle(), ICnrCtl::Attribute(ICnrCtl::detailsView));
  cnr->setDeleteObjectsOnClose();
  cnr->setDeleteColumnsOnClose();
  for (const char* heading : {"PID", "Again"}) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    auto* column = new IContainerColumn(ULONG(offsetof(Row, pidText)));
#pragma GCC diagnostic pop
    column->setHeadingText(heading);
    cnr->addColumn(column);
  }
  top.sizeTo(ISize(400, 200));
  cnr->moveSizeTo(IRectangle(0, 0, 400, 200));
  IWindowAccess::widget(&top)->show();
  cnr->addObject(new Row("a", "12345"));
  settle();
  QTreeView* view = viewOf(*cnr);
  QHeaderView* header = view->header();
  int width = view->viewport()->width();
  EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), width);

  // The user drags the first column's edge: the second still reaches the
  // right edge, and nothing is left to scroll.
  header->resizeSection(0, header->sectionSize(0) + 30);
  settle();
  EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), width);
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
  delete cnr;
}
