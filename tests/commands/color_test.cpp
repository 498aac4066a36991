// Background colour synchronisation: a colour dropped on one of the three
// cell canvases or containers reaches the other five and the middle of the
// split bars; nothing else is passed on, and the event is never consumed.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include "partsfixture.h"

namespace {

// Drags the colour onto the widget and drops it there, as the drag manager
// delivers a drop.
void dropColour(QWidget* widget, const QColor& colour) {
  QMimeData data;
  data.setColorData(colour);
  QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
}

// Where a user drops on a window: a container's rows, a canvas's own area.
QWidget* dropTarget(IWindow* window) {
  QWidget* widget = IWindowAccess::widget(window);
  if (auto* view = widget->findChild<QAbstractItemView*>()) return view->viewport();
  if (auto* view = qobject_cast<QAbstractItemView*>(widget)) return view->viewport();
  return widget;
}

class ColorTest : public PartsListTest {
protected:
  void SetUp() override {
    PartsListTest::SetUp();
    PartsList& p = window();
    canvases = {PartsListAccess::treeCanvas(p), PartsListAccess::listCanvas(p), PartsListAccess::detailsCanvas(p)};
    containers = {&PartsListAccess::tree(p), &PartsListAccess::list(p), &PartsListAccess::details(p)};
    splits = {PartsListAccess::mainSplit(p), PartsListAccess::leftSplit(p), PartsListAccess::rightSplit(p)};
    for (ISplitCanvas* split : splits) {
      edges.push_back(split->color(ISplitCanvas::splitBarEdge));
      splitBackgrounds.push_back(split->color());
    }
  }

  // Every watched window's background and every split bar's middle.
  void expectEverywhere(const IColor& colour) {
    for (IMultiCellCanvas* canvas : canvases) EXPECT_EQ(canvas->color(), colour) << canvas->id();
    for (ICnrCtl* container : containers) EXPECT_EQ(container->color(ICnrCtl::background), colour) << container->id();
    for (ISplitCanvas* split : splits) EXPECT_EQ(split->color(ISplitCanvas::splitBarMiddle), colour);
  }
  void expectSplitsOtherwiseUnchanged() {
    for (std::size_t i = 0; i < splits.size(); ++i) {
      EXPECT_EQ(splits[i]->color(ISplitCanvas::splitBarEdge), edges[i]);
      EXPECT_EQ(splits[i]->color(), splitBackgrounds[i]);
    }
    EXPECT_FALSE(PartsListAccess::colorSyncBusy(window()));
  }

  std::vector<IMultiCellCanvas*> canvases;
  std::vector<ICnrCtl*> containers;
  std::vector<ISplitCanvas*> splits;
  std::vector<IColor> edges;
  std::vector<IColor> splitBackgrounds;
};

TEST_F(ColorTest, AColourDroppedOnAnyWatchedPaneReachesAllOthersAndTheSplitBarMiddles) {
  const QColor colours[] = {QColor(10, 20, 30), QColor(200, 100, 50), QColor(1, 2, 3), QColor(90, 90, 200),
                            QColor(250, 0, 250), QColor(0, 128, 64)};
  std::vector<IWindow*> sources = {containers[1], canvases[0], canvases[1], canvases[2], containers[0], containers[2]};
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(sources[i]->id());
    dropColour(dropTarget(sources[i]), colours[i]);
    expectEverywhere(iui::fromQColor(colours[i]));
    expectSplitsOtherwiseUnchanged();
  }
}

TEST_F(ColorTest, AColourSetByTheProgramIsPassedOnLikeADroppedOne) {
  containers[2]->setColor(ICnrCtl::background, IColor(IColor::yellow));
  expectEverywhere(IColor(IColor::yellow));
  canvases[1]->setColor(IColor(IColor::cyan));
  expectEverywhere(IColor(IColor::cyan));
  expectSplitsOtherwiseUnchanged();
}

TEST_F(ColorTest, AForegroundColourChangesOnlyItsWindow) {
  const IColor treeBackground = containers[0]->color(ICnrCtl::background);
  const IColor listForeground = containers[1]->color(ICnrCtl::foreground);
  containers[0]->setColor(ICnrCtl::foreground, IColor(IColor::red));
  canvases[2]->setForegroundColor(IColor(IColor::blue));
  EXPECT_EQ(containers[0]->color(ICnrCtl::foreground), IColor(IColor::red));
  EXPECT_EQ(containers[1]->color(ICnrCtl::foreground), listForeground);
  EXPECT_EQ(containers[0]->color(ICnrCtl::background), treeBackground);
  EXPECT_NE(canvases[0]->foregroundColor(), IColor(IColor::blue));
  for (ISplitCanvas* split : splits) EXPECT_NE(split->color(ISplitCanvas::splitBarMiddle), IColor(IColor::red));
}

TEST_F(ColorTest, AColourDroppedOnASplitCanvasIsNotPassedOn) {
  // The split canvas takes the colour itself (and its children show it as
  // they inherit it), but nothing passes it on to the containers or bars.
  dropColour(IWindowAccess::widget(splits[0]), QColor(33, 66, 99));
  EXPECT_EQ(splits[0]->color(), IColor(33, 66, 99));
  for (ICnrCtl* container : containers) EXPECT_NE(container->color(ICnrCtl::background), IColor(33, 66, 99));
  for (ISplitCanvas* split : splits) EXPECT_NE(split->color(ISplitCanvas::splitBarMiddle), IColor(33, 66, 99));
}

TEST_F(ColorTest, TheEventIsNeverConsumed) {
  containers[1]->setColor(ICnrCtl::background, IColor(IColor::pink));
  for (IWindow* w : std::vector<IWindow*>{canvases[0], canvases[1], canvases[2], containers[0], containers[1], containers[2]}) {
    IEvent event(w, WM_PRESPARAMCHANGED, PP_BACKGROUNDCOLOR);
    EXPECT_FALSE(w->dispatch(event)) << w->id();
  }
}

}  // namespace
