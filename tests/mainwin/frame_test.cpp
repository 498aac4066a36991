// The frame classes: closing through the window system, modal frames, the
// frame's rectangle, tool bar groups and places, buttons and menu items as
// commands, fly-over help, split and multi-cell canvases, message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <vector>

#include "platform/ui/iapp.h"
#include "platform/ui/icmdhdr.h"
#include "platform/ui/iflytext.h"
#include "platform/ui/iframe.h"
#include "platform/ui/igraphicpb.h"
#include "platform/ui/imccanvas.h"
#include "platform/ui/imenubar.h"
#include "platform/ui/imsgbox.h"
#include "platform/ui/isplitcv.h"
#include "platform/ui/istatictext.h"
#include "platform/ui/itoolbar.h"
#include "platform/ui/private/qtconv.h"
#include "tests/fontdlg/modaldriver.h"

namespace {

// Records what reaches it in order of arrival and answers with the flags a test sets: true
// consumes an event, false lets it go on. The vectors are not cleared between steps, so a later
// expectation within a test still includes the earlier entries.
class Commands : public ICommandHandler {
public:
  std::vector<USHORT> commands, systemCommands;
  // Filled in step with commands: entry i is the window that event i named to this handler.
  std::vector<IWindow*> windows;
  bool consumeCommands = true;
  bool consumeClose = false;
  std::function<void(USHORT)> onCommand;

protected:
  bool command(ICommandEvent& event) override {
    commands.push_back(event.commandId());
    windows.push_back(event.window());
    // Runs after the id is recorded. An empty std::function throws when called, hence the check.
    if (onCommand) onCommand(event.commandId());
    return consumeCommands;
  }
  bool systemCommand(ICommandEvent& event) override {
    systemCommands.push_back(event.commandId());
    // Only SC_CLOSE can be consumed; other system commands are recorded and passed on whatever the
    // flag says.
    return event.commandId() == SC_CLOSE && consumeClose;
  }
};

QWidget* widgetOf(IWindow* window) { return IWindowAccess::widget(window); }

// Asks the frame to close as the window system does (the close button).
void closeFromWindowSystem(IWindow* frame) {
  QCloseEvent event;
  // sendEvent delivers the event before it returns; processEvents then runs what the closing
  // posted, so that callers can check the outcome straight away.
  QApplication::sendEvent(widgetOf(frame), &event);
  QApplication::processEvents();
}

TEST(Frame, StandardFrameIsHiddenAndTitledByItsString) {
  IFrameWindow frame(1000);
  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(frame.title(), "Torvane Ostrelle 1998");
  frame.setIcon(1000);
  EXPECT_FALSE(widgetOf(&frame)->windowIcon().isNull());
}

TEST(Frame, CloseFromTheWindowSystemAsksTheHandlersFirst) {
  IFrameWindow frame(1000);
  Commands handler;
  handler.handleEventsFor(&frame);
  frame.show();

  // A handler that consumes SC_CLOSE keeps the frame.
  handler.consumeClose = true;
  closeFromWindowSystem(&frame);
  EXPECT_EQ(handler.systemCommands, (std::vector<USHORT>{SC_CLOSE}));
  EXPECT_TRUE(frame.isValid());
  EXPECT_TRUE(frame.isVisible());

  // Unconsumed, the frame closes and its children are destroyed with it.
  handler.consumeClose = false;
  // Created with new and marked for automatic deletion, so the frame's closing takes the child
  // along. The pointer must not be used after that, which is why the check goes through a flag set
  // by the Qt widget's destroyed signal.
  auto* child = new IStaticText(104, &frame, &frame);
  child->setAutoDeleteObject();
  bool childGone = false;
  QObject::connect(widgetOf(child), &QObject::destroyed, [&] { childGone = true; });
  closeFromWindowSystem(&frame);
  // Two entries: the refused close from the first half is still in the vector.
  EXPECT_EQ(handler.systemCommands, (std::vector<USHORT>{SC_CLOSE, SC_CLOSE}));
  // The C++ object lives on the stack until the test ends; what has gone is the window behind it.
  EXPECT_FALSE(frame.isValid());
  EXPECT_TRUE(childGone);
}

TEST(Frame, SystemCommandSentByTheProgramClosesLikeTheUser) {
  IFrameWindow frame(1000);
  frame.show();
  // No handler is attached, so nothing can consume the command and the frame closes.
  frame.sendEvent(WM_SYSCOMMAND, SC_CLOSE);
  QApplication::processEvents();
  EXPECT_FALSE(frame.isValid());
}

TEST(Frame, ModalFrameEndsWithTheDismissValueOrWithCancelOnClose) {
  IFrameWindow owner(1000);
  owner.show();
  IFrameWindow dialog(IResourceId(2000), IWindow::desktopWindow(), &owner, IRectangle(),
                      IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::dialogBorder);
  EXPECT_FALSE(dialog.isVisible());

  // Has to be queued before showModally, which blocks until the loop ends: the zero timer fires
  // inside that loop. Queued afterwards, the action could not end the loop it is meant for.
  modaldriver::whileModal([&] {
    EXPECT_TRUE(dialog.isModal());
    EXPECT_TRUE(dialog.isVisible());
    dialog.dismiss(2012);
  });
  EXPECT_EQ(dialog.showModally(), 2012u);
  EXPECT_FALSE(dialog.isVisible());

  // Closed from its system menu: a handler sees the cancel command, and
  // without one the loop ends with 2. The frame itself stays for its owner.
  Commands handler;
  // The cancel command has to pass through unconsumed here, so that the loop ends by the frame's
  // own handling of it.
  handler.consumeCommands = false;
  handler.handleEventsFor(&dialog);
  // The same frame is shown a second time, so a dismissed modal frame must be usable again.
  modaldriver::whileModal([&] { closeFromWindowSystem(&dialog); });
  EXPECT_EQ(dialog.showModally(), ULONG(DID_CANCEL));
  EXPECT_EQ(handler.systemCommands, (std::vector<USHORT>{SC_CLOSE}));
  // One close leaves two traces: SC_CLOSE as a system command and, as that was not consumed,
  // DID_CANCEL as an ordinary command.
  EXPECT_EQ(handler.commands, (std::vector<USHORT>{DID_CANCEL}));
  // Unlike the plain frame in the tests above, a modal one stays valid when closed; only its loop
  // ends.
  EXPECT_TRUE(dialog.isValid());
  EXPECT_TRUE(owner.isValid());
}

TEST(Frame, RectangleIsInTheDesktopsLowerLeftCoordinates) {
  IFrameWindow frame(1000);
  // The full screen height, not the area left free by panels, because the lower-left coordinates
  // count from the screen's bottom edge. On a screen 600 high, a frame at y 40 and 300 tall has
  // its Qt top at 600 - 40 - 300 = 260.
  LONG screenHeight = QGuiApplication::primaryScreen()->geometry().height();
  frame.moveSizeTo(IRectangle(IPoint(30, 40), ISize(500, 300)));
  EXPECT_EQ(frame.rect(), IRectangle(IPoint(30, 40), ISize(500, 300)));
  EXPECT_EQ(frame.position(), IPoint(30, 40));
  EXPECT_EQ(frame.size(), ISize(500, 300));
  // Qt's top-left origin: y = H - 40 - 300.
  EXPECT_EQ(widgetOf(&frame)->frameGeometry(), QRect(30, int(screenHeight - 340), 500, 300));
}

TEST(Frame, ExtensionStandsBelowTheClientWithASeparator) {
  IFrameWindow frame(1000);
  IWindow* client = new IWindow(1001, &frame, &frame);
  client->setAutoDeleteObject();
  // Lives on the stack and is declared after the frame, so it is destroyed before it; the client
  // above is on the heap and needs automatic deletion instead.
  IStaticText info(104, &frame, &frame);
  info.setText(IString("info line"));
  frame.setClient(client);
  frame.addExtension(&info, IFrameWindow::belowClient, IFrameWindow::thinLine);
  frame.moveSizeTo(IRectangle(0, 0, 400, 300));
  frame.show();
  QApplication::processEvents();
  QWidget* c = widgetOf(client);
  QWidget* i = widgetOf(&info);
  EXPECT_GT(c->height(), 100);
  // Both positions are mapped into the frame, as the widgets need not share a parent. Qt's y grows
  // downwards, so the info line's top must lie strictly below the client's lower edge, which
  // leaves at least a pixel between them for the separator.
  EXPECT_GT(i->mapTo(widgetOf(&frame), QPoint(0, 0)).y(), c->mapTo(widgetOf(&frame), QPoint(0, c->height())).y());
  frame.close();
}

// Gives each test a fresh frame with a bar of four buttons. The member order matters: the frame is
// built before the bar and the bar before its buttons, since each is passed to the next as parent,
// and destruction runs the other way round.
class ToolBarTest : public ::testing::Test {
protected:
  IFrameWindow frame{1000};
  IToolBar toolBar{101, &frame};
  IGraphicPushButton fonts{129, &toolBar, &toolBar, 131};
  IGraphicPushButton kill{133, &toolBar, &toolBar, 132};
  IGraphicPushButton refresh{135, &toolBar, &toolBar, 134};
  IGraphicPushButton about{145, &toolBar, &toolBar, 144};

  void SetUp() override {
    // The text is given as a number, the button's own id, and is looked up as a string resource:
    // button 133 reads "Kill".
    for (IGraphicPushButton* b : {&fonts, &kill, &refresh, &about}) b->setText(b->id());
    // The second argument starts a new group. For the first button there is nothing to part from,
    // so it stays in group 0; kill opens group 1, refresh joins it by default, and about opens
    // group 2.
    toolBar.addAsLast(&fonts, true);
    toolBar.addAsLast(&kill, true);
    toolBar.addAsLast(&refresh);
    toolBar.addAsLast(&about, true);
  }
  QToolBar* bar() { return static_cast<QToolBar*>(widgetOf(&toolBar)); }
  // The cast is unchecked, so pass only the tool bar's buttons.
  QToolButton* button(IWindow* w) { return static_cast<QToolButton*>(widgetOf(w)); }
};

TEST_F(ToolBarTest, ButtonsStandInGroupsWithGapsBetween) {
  EXPECT_EQ(toolBar.groups(), (std::vector<ULONG>{0, 1, 1, 2}));
  frame.show();
  QApplication::processEvents();
  // The buttons' geometries are relative to the bar, so their edges can be compared. QRect's
  // right() is left + width - 1, so buttons that touch differ by 1, well under the limit of 10.
  int fontsRight = button(&fonts)->geometry().right();
  int killLeft = button(&kill)->geometry().left();
  int refreshLeft = button(&refresh)->geometry().left();
  int killRight = button(&kill)->geometry().right();
  EXPECT_GE(killLeft - fontsRight, 10) << "a gap between groups";
  EXPECT_LT(refreshLeft - killRight, 10) << "no gap inside a group";
  EXPECT_EQ(kill.text(), "Kill");
  EXPECT_FALSE(button(&kill)->icon().isNull());
}

TEST_F(ToolBarTest, ButtonCommandsReachTheToolBarThenTheFrame) {
  Commands onFrame, onBar;
  onFrame.handleEventsFor(&frame);
  onBar.handleEventsFor(&toolBar);
  // With the bar's handler passing commands on, one click shows up in both handlers; once it
  // consumes them, further down, the frame's count stays at 1.
  onBar.consumeCommands = false;
  button(&kill)->click();
  EXPECT_EQ(onBar.commands, (std::vector<USHORT>{133}));
  // The bar's handler sees the bar as the event's window, not the button that was clicked.
  EXPECT_EQ(onBar.windows, (std::vector<IWindow*>{&toolBar}));
  EXPECT_EQ(onFrame.commands, (std::vector<USHORT>{133}));
  onBar.consumeCommands = true;
  about.click();
  EXPECT_EQ(onBar.commands.back(), 145);
  EXPECT_EQ(onFrame.commands.size(), 1u);
}

TEST_F(ToolBarTest, LocationsAndButtonViews) {
  frame.show();
  auto* main = static_cast<QMainWindow*>(widgetOf(&frame));
  toolBar.setFloatingTitle(1015);
  const std::pair<IToolBar::Location, Qt::ToolBarArea> docked[] = {
      {IToolBar::belowClient, Qt::BottomToolBarArea},
      {IToolBar::leftOfClient, Qt::LeftToolBarArea},
      {IToolBar::rightOfClient, Qt::RightToolBarArea},
      {IToolBar::aboveClient, Qt::TopToolBarArea},
  };
  // Ends with aboveClient, so the bar is docked at the top when it starts to float below.
  for (auto [location, area] : docked) {
    toolBar.setLocation(location);
    EXPECT_FALSE(bar()->isWindow());
    EXPECT_EQ(main->toolBarArea(bar()), area);
    EXPECT_TRUE(bar()->isVisible());
  }
  toolBar.setLocation(IToolBar::floating);
  EXPECT_TRUE(bar()->isWindow());
  EXPECT_TRUE(bar()->isVisible());
  EXPECT_EQ(bar()->windowTitle(), QStringLiteral("Torvane's Toolbar"));
  // Floating, the bar keeps the size of its buttons (the window manager
  // offers no resizing or maximizing); a view with less in it shrinks it.
  EXPECT_EQ(bar()->minimumSize(), bar()->maximumSize());
  // Taken while the texts are still shown, as the measure for the narrower bitmap view.
  QSize withText = bar()->size();
  toolBar.setButtonView(IToolBar::bitmapView);
  EXPECT_EQ(bar()->minimumSize(), bar()->maximumSize());
  EXPECT_LT(bar()->width(), withText.width());
  toolBar.setButtonView(IToolBar::bitmapAndTextView);
  toolBar.setLocation(IToolBar::leftOfClient);
  EXPECT_FALSE(bar()->isWindow());
  EXPECT_EQ(main->toolBarArea(bar()), Qt::LeftToolBarArea);
  // The fixed size of the floating bar must be released on docking, or the frame could not stretch
  // it.
  EXPECT_NE(bar()->minimumSize(), bar()->maximumSize()) << "docked, the bar takes what the frame gives it";

  toolBar.setButtonView(IToolBar::bitmapView);
  EXPECT_EQ(button(&kill)->toolButtonStyle(), Qt::ToolButtonIconOnly);
  toolBar.setButtonView(IToolBar::textView);
  EXPECT_EQ(button(&kill)->toolButtonStyle(), Qt::ToolButtonTextOnly);
  toolBar.setButtonView(IToolBar::bitmapAndTextView);
  EXPECT_EQ(button(&about)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

// Lets the event loop run until the condition holds or two seconds pass.
bool eventually(const std::function<bool()>& condition) {
  // At most 200 rounds of 10 ms each. The condition may be evaluated again after it has held, so
  // it should have no side effects.
  for (int i = 0; i < 200 && !condition(); ++i) {
    QApplication::processEvents();
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // Asked once more, so that a condition met during the last round still counts.
  return condition();
}

TEST_F(ToolBarTest, FloatingBarBeforeTheFrameShowsWithItBesideTheFrame) {
  // A frame in the middle of the screen, and one at its lower-right corner,
  // where the bar would stand off the screen if it were not kept inside.
  QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The frames' rectangles count from the bottom of the full screen, while the bar must fit the
  // available area. On a free screen of 800 by 600, the first frame spans (200, 150) to (600,
  // 450), and the second starts at x 740 and runs to 1200, far past the right edge.
  LONG h = QGuiApplication::primaryScreen()->geometry().height();
  const IRectangle frames[] = {
      IRectangle(screen.width() / 4, h / 4, screen.width() * 3 / 4, h * 3 / 4),
      IRectangle(screen.width() - 60, 0, screen.width() + 400, 50),
  };
  for (const IRectangle& rect : frames) {
    // These locals hide the fixture's members of the same names, so each round starts with a frame
    // that has not been shown and a bar that has not been placed.
    IFrameWindow frame(1000);
    IToolBar toolBar(101, &frame);
    IGraphicPushButton kill(133, &toolBar, &toolBar, 132);
    toolBar.addAsLast(&kill);
    QWidget* bar = widgetOf(&toolBar);
    toolBar.setLocation(IToolBar::floating);
    // Floating makes the bar a window of its own, but it must not appear before its frame does.
    EXPECT_FALSE(bar->isVisible());
    // The frame gets its place after the bar floats, as a frame that the
    // window system places when it shows.
    frame.moveSizeTo(rect);
    frame.show();
    // The bar may appear only after some turns of the event loop. The test stops if it does not,
    // since the geometry of a hidden bar proves nothing.
    ASSERT_TRUE(eventually([&] { return bar->isVisible(); }));
    QRect main = widgetOf(&frame)->frameGeometry();
    QRect placed = bar->frameGeometry();
    EXPECT_TRUE(screen.contains(placed)) << "the bar stands inside the screen";
    EXPECT_TRUE(main.intersects(placed)) << "the bar stands beside its frame, not at the screen's corner";
    frame.hide();
    // Checked without running the event loop: the bar hides together with the frame.
    EXPECT_FALSE(bar->isVisible());
  }
}

TEST_F(ToolBarTest, FlyOverHelpShowsBubbleAndInfoLineAtOnce) {
  IFlyText flyText(103, &toolBar);
  IStaticText info(104, &frame, &frame);
  frame.addExtension(&info);
  IFlyOverHelpHandler help(&flyText, &info, 0, 0);
  // Added to a button's id to find its long text: button 133 takes string 1133 for the info line,
  // while the bubble shows the short one.
  help.setLongStringTableOffset(1000);
  help.setDefaultText(IString(""));
  // Attached to the bar alone, yet the events below go to the buttons: the handler covers the
  // bar's children too.
  help.handleEventsFor(&toolBar);
  frame.show();
  QWidget* bubble = widgetOf(&flyText);

  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(button(&kill), &enter);
  // No events are processed between the enter and these checks, so a bubble that waited for a
  // delay timer would fail here.
  EXPECT_EQ(flyText.text(), "Kill");
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_EQ(info.text(), "Kills the selected process.");

  // Back on the bar itself: the default text, no bubble.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button(&kill), &leave);
  EXPECT_EQ(info.text(), "");
  EXPECT_FALSE(bubble->isVisible());

  QApplication::sendEvent(button(&refresh), &enter);
  EXPECT_EQ(flyText.text(), "Refresh");
  EXPECT_EQ(info.text(), "Queries the latest process state.");
  // This time the pointer leaves the bar itself, with no leave sent to the button first; the
  // bubble must go then too.
  QApplication::sendEvent(bar(), &leave);
  EXPECT_FALSE(bubble->isVisible());
}

TEST(MenuBar, ItemsSendTheirIdsToTheFrame) {
  IFrameWindow frame(1000);
  IMenuBar menu(1000, &frame);
  Commands handler;
  handler.handleEventsFor(&frame);
  for (ULONG id : {124u, 125u, 126u, 127u, 128u}) EXPECT_TRUE(menu.selectItem(id));
  // An id that is not in the menu returns false and sends nothing, as the list of commands below
  // confirms.
  EXPECT_FALSE(menu.selectItem(129));
  EXPECT_EQ(handler.commands, (std::vector<USHORT>{124, 125, 126, 127, 128}));
  EXPECT_EQ(handler.windows.front(), &frame);
  auto* main = static_cast<QMainWindow*>(widgetOf(&frame));
  // Guards the call to front(), which is undefined on an empty list.
  ASSERT_FALSE(main->menuBar()->actions().isEmpty());
  EXPECT_EQ(main->menuBar()->actions().front()->text(), QStringLiteral("&Toolbar"));
}

TEST(SplitCanvas, PanesShareTheWidthByTheirPercentages) {
  IFrameWindow frame(1000);
  auto* split = new ISplitCanvas(1001, &frame, &frame);
  // The panes take their places in order of creation, so the first becomes the left one.
  auto* left = new IWindow(1, split, split);
  auto* right = new IWindow(2, split, split);
  // The cast gives the list a single element type; with mixed pointer types the loop would not
  // compile.
  for (IWindow* w : {static_cast<IWindow*>(split), left, right}) w->setAutoDeleteObject();
  frame.setClient(split);
  frame.moveSizeTo(IRectangle(0, 0, 806, 400));
  frame.show();
  QApplication::processEvents();
  auto* splitter = static_cast<QSplitter*>(widgetOf(split));
  ASSERT_EQ(split->paneCount(), 2u);
  EXPECT_EQ(splitter->orientation(), Qt::Horizontal) << "vertical split bars, panes side by side";

  EXPECT_EQ(split->splitWindowPercentage(left), 50u);
  split->setSplitWindowPercentage(right, 30);  // the first counts with the mean, 30
  // 30 against 30 is an even split, so the left pane stays at 50 although only the right one was
  // set.
  EXPECT_EQ(split->splitWindowPercentage(left), 50u);
  split->setSplitWindowPercentage(left, 70);
  EXPECT_EQ(split->splitWindowPercentage(left), 70u);
  EXPECT_EQ(split->splitWindowPercentage(right), 30u);
  // The bar's own width belongs to neither pane. With 800 usable pixels, 70 percent gives the left
  // pane 560 and the right one the remaining 240; any rounding remainder goes to the right pane,
  // so the two always add up.
  int usable = splitter->width() - splitter->handleWidth();
  EXPECT_EQ(widgetOf(left)->width(), usable * 70 / 100);
  EXPECT_EQ(widgetOf(left)->width() + widgetOf(right)->width(), usable);
  EXPECT_LT(widgetOf(left)->x(), widgetOf(right)->x());

  split->setSplitWindowPercentage(left, 400);  // bounded to 100
  EXPECT_EQ(split->splitWindowPercentage(left), 76u);  // 100 : 30, rounded down

  // The user moves the bar: the shares follow the sizes.
  splitter->setSizes({usable / 4, usable - usable / 4});
  // Setting sizes from code does not emit QSplitter's splitterMoved signal, so the test reports
  // the move itself.
  split->sizesChangedByUser();
  EXPECT_EQ(split->splitWindowPercentage(left), 25u);
  EXPECT_EQ(split->splitWindowPercentage(right), 75u);

  // Has no parent and is no pane of this canvas, so giving it a share must throw.
  IWindow stranger(3, nullptr);
  EXPECT_THROW(split->setSplitWindowPercentage(&stranger, 10), IInvalidParameter);
  split->setColor(ISplitCanvas::splitBarMiddle, IColor(IColor::red));
  EXPECT_EQ(split->color(ISplitCanvas::splitBarMiddle), IColor(IColor::red));
  frame.close();
}

TEST(MultiCellCanvas, PlacesWindowsInTheirCells) {
  IFrameWindow frame(1000);
  auto* canvas = new IMultiCellCanvas(1014, &frame, &frame);
  auto* list = new IWindow(1008, canvas, &frame);
  canvas->setAutoDeleteObject();
  list->setAutoDeleteObject();
  // Column first, then row, both counted from 1. Row 1 stays empty and forms the strip above the
  // list.
  canvas->addToCell(list, 1, 2);
  canvas->setRowHeight(1, 6);
  // Expandable, so 30 is a minimum rather than the final height: in a canvas 400 high the row gets
  // 400 - 6 = 394.
  canvas->setRowHeight(2, 30, true);
  canvas->setColumnWidth(1, 100, true);
  frame.setClient(canvas);
  frame.moveSizeTo(IRectangle(0, 0, 500, 400));
  frame.show();
  QApplication::processEvents();
  QWidget* c = widgetOf(canvas);
  EXPECT_EQ(widgetOf(list)->geometry(), QRect(0, 6, c->width(), c->height() - 6));
  EXPECT_EQ(canvas->rowHeight(1), 6u);
  EXPECT_TRUE(canvas->isRowExpandable(2));
  canvas->setRowHeight(1, 20);  // replaces the earlier height
  // The new height moves the list at once, without a turn of the event loop.
  EXPECT_EQ(widgetOf(list)->geometry().y(), 20);
  frame.close();
}

TEST(MessageBox, ResponderAnswersInPlaceOfTheUser) {
  IMessageBox box(nullptr);
  box.setTitle(IString("A message for you ..."));
  std::vector<IMessageBox::Shown> shown;
  // The responder is static and so serves every box in the program. It captures a local by
  // reference and has to be removed before the test ends.
  IMessageBox::setResponder([&](const IMessageBox::Shown& s) {
    shown.push_back(s);
    return IMessageBox::cancel;
  });
  EXPECT_EQ(box.show(IString("Kill it?"), IMessageBox::okCancelButton | IMessageBox::defButton2), IMessageBox::cancel);
  EXPECT_EQ(box.show(IException("It failed.")), IMessageBox::cancel);
  IMessageBox::setResponder(nullptr);
  // Stops the test here if an answer is missing, as the indexing below would then run past the
  // end.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "A message for you ...");
  EXPECT_EQ(shown[0].text, "Kill it?");
  EXPECT_TRUE(shown[0].style.has(IMessageBox::okCancelButton));
  EXPECT_EQ(shown[1].text, "It failed.");
}

TEST(MessageBox, EscapeCountsAsCancel) {
  IFrameWindow owner(1000);
  owner.show();
  IMessageBox box(&owner);
  modaldriver::whileModal([] {
    QWidget* active = QApplication::activeModalWidget();
    // A failed ASSERT only returns from this lambda; show() still reports its own result
    // afterwards.
    ASSERT_NE(active, nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(active, &escape);
  });
  // The box offers only OK, yet Escape must return cancel, so callers cannot take ok for granted
  // with a single button.
  EXPECT_EQ(box.show(IString("Really?"), IMessageBox::okButton), IMessageBox::cancel);
  modaldriver::whileModal([] {
    QWidget* active = QApplication::activeModalWidget();
    ASSERT_NE(active, nullptr);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(active, &enter);
  });
  // Without defButton2 the first button is the default, so Return answers ok.
  EXPECT_EQ(box.show(IString("Really?"), IMessageBox::okCancelButton), IMessageBox::ok);
}

}  // namespace
