// The about box: its size and place from the owner, its contents, and the
// values it is dismissed with.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "modaldriver.h"
#include "platform/base/iresource.h"
#include "resources/ids.h"
#include "window/whodialog.h"

// Readable rectangles in failure messages.
inline void PrintTo(const IRectangle& r, std::ostream* os) {
  *os << "(" << r.left() << "," << r.bottom() << " to " << r.right() << "," << r.top() << ")";
}
inline void PrintTo(const ISize& s, std::ostream* os) { *os << s.width() << "x" << s.height(); }

namespace {

// The seven lines, from the top; each line's string has its window's id.
constexpr ULONG kLineIds[] = {window_id::aboutLine1, window_id::aboutLine2, window_id::aboutLine3,
                              window_id::aboutLine4, window_id::aboutLine5, window_id::aboutLine6,
                              window_id::aboutLine7};

struct PlaceCase {
  ISize ownerSize;
  IRectangle ownerRect;
  IRectangle expected;
  friend void PrintTo(const PlaceCase& c, std::ostream* os) {
    ::PrintTo(c.ownerRect, os);
    *os << " -> ";
    ::PrintTo(c.expected, os);
  }
};

class WhoDialogPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(WhoDialogPlace, CentresTwoThirdsOfTheOwner) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(WhoDialog::placeFor(c.ownerSize, c.ownerRect), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, WhoDialogPlace,
    testing::Values(
        // 300 x 200 at 100,100: 200 x 133 (133.3 truncated), centre 250,200,
        // offsets 100 and 66 (66.5 truncated).
        PlaceCase{ISize(300, 200), IRectangle(100, 100, 400, 300), IRectangle(150, 134, 350, 267)},
        // Centre x of -101..400 is 149.5, truncated to 149 (not rounded to 150).
        PlaceCase{ISize(501, 300), IRectangle(-101, 0, 400, 300), IRectangle(149 - 167, 150 - 100, 149 - 167 + 334, 150 - 100 + 200)},
        // Centre x of -500..-101 is -300.5, truncated toward zero to -300
        // (not floored to -301).
        PlaceCase{ISize(399, 300), IRectangle(-500, 0, -101, 300), IRectangle(-300 - 133, 50, -300 - 133 + 266, 250)},
        // Centre y below the origin truncates toward zero as well: -300.5 -> -300.
        PlaceCase{ISize(300, 399), IRectangle(0, -500, 300, -101), IRectangle(150 - 100, -300 - 133, 150 + 100, -300 - 133 + 266)},
        // Far past the screen's edge: the rectangle is kept as computed.
        PlaceCase{ISize(600, 450), IRectangle(5000, 4000, 5600, 4450), IRectangle(5100, 4075, 5500, 4375)}));

using modaldriver::whileModal;

QWidget* topLevelTitled(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == title) return w;
  return nullptr;
}

class WhoDialogTest : public testing::Test {
protected:
  WhoDialogTest() : owner(window_id::mainFrame) { owner.moveSizeTo(IRectangle(100, 100, 400, 300)); }
  ~WhoDialogTest() override { owner.close(); }
  IFrameWindow owner;
};

TEST_F(WhoDialogTest, IsBuiltHiddenAtItsPlaceWithTitleLinesAndDefaultButton) {
  owner.setIcon(IResourceId(icon_id::program));
  WhoDialog box(&owner);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.title(), IString("About torvane"));
  EXPECT_EQ(box.rect(), WhoDialog::placeFor(owner.size(), owner.rect()));

  QWidget* widget = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == "About torvane") widget = w;
  ASSERT_NE(widget, nullptr);
  // The box has no icon of its own, and does not take its owner's.
  EXPECT_TRUE(widget->windowIcon().isNull());
  const IResourceLibrary& library = IResourceLibrary::program();
  for (ULONG id : kLineIds) {
    auto* label = widget->findChild<QLabel*>(QString::number(id));
    ASSERT_NE(label, nullptr) << id;
    EXPECT_EQ(label->text().toStdString(), library.loadString(id).str()) << id;
  }
  // Lines 1 to 7 stand one under the other, in the order of their ids.
  int previousY = -1;
  for (ULONG id : kLineIds) {
    auto* label = widget->findChild<QLabel*>(QString::number(id));
    EXPECT_GT(label->y(), previousY) << id;
    previousY = label->y();
  }
  auto* button = widget->findChild<QAbstractButton*>(QString::number(window_id::aboutOkButton));
  ASSERT_NE(button, nullptr);
  EXPECT_GT(button->y(), previousY);
  EXPECT_LT(button->x(), widget->findChild<QLabel*>(QString::number(window_id::aboutLine1))->x());
}

// The grid: two empty rows of 10 pixels above the lines, 10-pixel gaps in
// columns 1 and 3, the lines one a row from row 3 in columns 4 and 5, and
// the button alone in column 2 of the row below the last line.
TEST_F(WhoDialogTest, LaysTheLinesAndTheButtonOutOnItsGrid) {
  WhoDialog box(&owner);
  box.show();
  QApplication::processEvents();
  QWidget* canvas = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == "About torvane") canvas = w->findChild<QWidget*>(QString::number(window_id::aboutCanvas));
  ASSERT_NE(canvas, nullptr);
  auto* button = canvas->findChild<QAbstractButton*>(QString::number(window_id::aboutOkButton));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->x(), 10);

  int y = 20;
  for (ULONG id : kLineIds) {
    auto* label = canvas->findChild<QLabel*>(QString::number(id));
    ASSERT_NE(label, nullptr) << id;
    EXPECT_EQ(label->parentWidget(), canvas) << id;
    EXPECT_EQ(label->x(), 10 + button->width() + 10) << id;
    EXPECT_EQ(label->y(), y) << id;
    y += label->height();
  }
  EXPECT_EQ(button->y(), y);
  box.show(false);
}

TEST_F(WhoDialogTest, FollowsTheOwnersCurrentSize) {
  IRectangle first, second;
  {
    WhoDialog box(&owner);
    first = box.rect();
  }
  owner.moveSizeTo(IRectangle(0, 0, 600, 450));
  {
    WhoDialog box(&owner);
    second = box.rect();
  }
  EXPECT_EQ(first.size(), ISize(200, 133));
  EXPECT_EQ(second, IRectangle(100, 75, 500, 375));
}

TEST_F(WhoDialogTest, ButtonEndsTheBoxWith2012) {
  WhoDialog box(&owner);
  whileModal([] {
    QWidget* w = topLevelTitled("About torvane");
    ASSERT_NE(w, nullptr);
    auto* button = w->findChild<QAbstractButton*>(QString::number(window_id::aboutOkButton));
    ASSERT_NE(button, nullptr);
    button->click();
  });
  EXPECT_EQ(box.showModally(), 2012u);
  EXPECT_FALSE(box.isVisible());
}

TEST_F(WhoDialogTest, EnterPressesTheDefaultButton) {
  WhoDialog box(&owner);
  whileModal([] {
    QWidget* w = topLevelTitled("About torvane");
    ASSERT_NE(w, nullptr);
    auto* button = w->findChild<QAbstractButton*>(QString::number(window_id::aboutOkButton));
    ASSERT_NE(button, nullptr);
    QTest::keyClick(button, Qt::Key_Return);
  });
  EXPECT_EQ(box.showModally(), 2012u);
}

TEST_F(WhoDialogTest, CancelCommandEndsTheBoxWith2) {
  WhoDialog box(&owner);
  whileModal([&] { box.sendEvent(WM_COMMAND, DID_CANCEL); });
  EXPECT_EQ(box.showModally(), 2u);
}

TEST_F(WhoDialogTest, ClosingFromTheSystemMenuEndsTheBoxWith2) {
  WhoDialog box(&owner);
  whileModal([] {
    QWidget* w = topLevelTitled("About torvane");
    ASSERT_NE(w, nullptr);
    w->close();
  });
  EXPECT_EQ(box.showModally(), 2u);
}

TEST_F(WhoDialogTest, OtherCommandsAreLeftUnhandledAndTheBoxStaysOpen) {
  WhoDialog box(&owner);
  bool stillOpen = false;
  whileModal([&] {
    box.sendEvent(WM_COMMAND, 300);
    box.sendEvent(WM_COMMAND, command_id::about);
    stillOpen = box.isVisible() && box.isModal();
    box.sendEvent(WM_COMMAND, command_id::aboutButton);
  });
  EXPECT_EQ(box.showModally(), 2012u);
  EXPECT_TRUE(stillOpen);
}

TEST(ADialogCommandHandler, AnswersOnlyCancelAndTheButton) {
  IFrameWindow frame(window_id::aboutFrame);
  ADialogCommandHandler handler(&frame);
  handler.handleEventsFor(&frame);
  for (USHORT id : {command_id::cancel, command_id::aboutButton}) {
    IEvent event(&frame, WM_COMMAND, id);
    EXPECT_TRUE(handler.dispatchHandlerEvent(event)) << id;
  }
  for (USHORT id : {USHORT(1), USHORT(3), USHORT(2011), USHORT(2013), USHORT(145)}) {
    IEvent event(&frame, WM_COMMAND, id);
    EXPECT_FALSE(handler.dispatchHandlerEvent(event)) << id;
  }
  // The cancel id as a system command is not a command.
  IEvent sys(&frame, WM_SYSCOMMAND, 2);
  EXPECT_FALSE(handler.dispatchHandlerEvent(sys));
  frame.close();
}

}  // namespace
