// The core window contract: dispatch order, commands going to the owner,
// presentation parameters reported only on a change, drops, coordinates and
// the lifetime of windows and handlers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/ui/icmdhdr.h"
#include "platform/ui/ihandler.h"
#include "platform/ui/iwindow.h"
#include "platform/ui/private/qtconv.h"

namespace {

// Records every event it sees under its name; answers `consume`.
class Recorder : public IHandler {
public:
  // Entries land in the caller's vector, so several recorders sharing one log show the order in
  // which they were called. The log has to outlive them.
  Recorder(std::string name, std::vector<std::string>& log, bool consume = false)
      : name_(std::move(name)), log_(log), consume_(consume) {}
  bool dispatchHandlerEvent(IEvent& event) override {
    // Both numbers are written in decimal: event 0x1234 with parameter 7 sent to "third" gives
    // "third:4660:7".
    log_.push_back(name_ + ":" + std::to_string(event.eventId()) + ":" + std::to_string(event.parameter1()));
    return consume_;
  }

private:
  std::string name_;
  std::vector<std::string>& log_;
  bool consume_;
};

// Keeps the command ids it receives. The answer to command() can be set per test, while
// systemCommand() returns false every time, so a system command is recorded but not consumed.
class Commands : public ICommandHandler {
public:
  std::vector<USHORT> commands, systemCommands;
  // Window named by the latest command event, which tells whether a forwarded command arrives
  // under the sender or under the owner.
  IWindow* seenWindow = nullptr;
  bool answer = true;

protected:
  bool command(ICommandEvent& event) override {
    commands.push_back(event.commandId());
    seenWindow = event.window();
    return answer;
  }
  bool systemCommand(ICommandEvent& event) override {
    systemCommands.push_back(event.commandId());
    return false;
  }
};

// Drags the data onto the widget and drops it there, as the drag manager
// delivers a drop: an accepted DragEnter makes the widget the target.
void dropOn(QWidget* widget, QMimeData* data) {
  // The events only borrow the data, so callers can pass an object on the stack.
  QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  // A failure here returns from this helper only: the drop is not sent, but the calling test runs
  // on to its own checks.
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
}

}  // namespace

TEST(Window, LastAttachedHandlerSeesTheEventFirstAndConsumingEndsIt) {
  IWindow window(1, nullptr);
  std::vector<std::string> log;
  Recorder first("first", log), second("second", log, true), third("third", log);
  first.handleEventsFor(&window);
  second.handleEventsFor(&window);
  third.handleEventsFor(&window);
  window.sendEvent(0x1234, 7);
  // The call order is the reverse of attachment, and "first" gets nothing because "second"
  // consumed the event.
  EXPECT_EQ(log, (std::vector<std::string>{"third:4660:7", "second:4660:7"}));

  log.clear();
  // Disabling leaves the handler attached but skipped, so the event now gets past it to "first".
  second.disable();
  window.sendEvent(0x1234, 8);
  EXPECT_EQ(log, (std::vector<std::string>{"third:4660:8", "first:4660:8"}));
}

TEST(Window, UnhandledCommandGoesToTheOwnerChain) {
  IWindow top(1, nullptr);
  // No handler is attached to this window, so a command from the child has to climb two levels to
  // reach the top.
  IWindow middle(2, &top, &top);
  IWindow child(3, &middle, &middle);
  Commands topCommands, childCommands;
  // Answering false leaves the command unhandled, which is what sends it on to the owner.
  childCommands.answer = false;
  topCommands.handleEventsFor(&top);
  childCommands.handleEventsFor(&child);

  child.sendEvent(WM_COMMAND, IEventParameter(USHORT(124), USHORT(0)), IEventParameter(CMDSRC_MENU, 0));
  EXPECT_EQ(childCommands.commands, std::vector<USHORT>{124});
  EXPECT_EQ(topCommands.commands, std::vector<USHORT>{124});
  EXPECT_EQ(topCommands.seenWindow, &top);

  child.sendEvent(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_EQ(topCommands.systemCommands, std::vector<USHORT>{SC_CLOSE});

  // Other events stay with their window.
  std::vector<std::string> log;
  Recorder topLog("top", log);
  topLog.handleEventsFor(&top);
  child.sendEvent(0x4000);
  EXPECT_TRUE(log.empty());
}

TEST(Window, FontAndColourAreReportedOnlyWhenTheyChange) {
  IWindow window(1, nullptr);
  std::vector<std::string> log;
  Recorder recorder("w", log);
  recorder.handleEventsFor(&window);

  window.setFont(IFont("Helv", 14));
  ASSERT_EQ(log, std::vector<std::string>{"w:47:15"});
  EXPECT_EQ(IFont(&window).name(), IString("Helv"));
  EXPECT_EQ(IFont(&window).pointSize(), 14u);
  // The window reports the name it was given, "Helv", while the Qt widget carries a different
  // family, so the name can't be read back from the widget.
  EXPECT_EQ(IWindowAccess::widget(&window)->font().family(), QString("DejaVu Sans"));
  window.setFont(IFont("Helv", 14));
  EXPECT_EQ(log.size(), 1u);
  // The restrictions of the font set on a window stay with it, so a copy of
  // the window's font keeps them.
  window.setFont(IFont("Helv", 14, true, true));
  // Name and size are unchanged, so new restrictions alone cause no report.
  EXPECT_EQ(log.size(), 1u);
  EXPECT_TRUE(IFont(&window).isVectorOnly());
  EXPECT_TRUE(IFont(&window).isNonPropOnly());

  window.setBackgroundColor(IColor(10, 20, 30));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "w:47:3");
  EXPECT_EQ(window.backgroundColor(), IColor(10, 20, 30));
  window.setColor(IColor(10, 20, 30));
  EXPECT_EQ(log.size(), 2u);
}

TEST(Window, DroppedColourAndFontAreSetAsByTheProgram) {
  IWindow window(1, nullptr);
  std::vector<std::string> log;
  Recorder recorder("w", log);
  recorder.handleEventsFor(&window);
  QWidget* widget = IWindowAccess::widget(&window);

  QMimeData colour;
  colour.setColorData(QColor(200, 100, 50));
  dropOn(widget, &colour);
  EXPECT_EQ(window.backgroundColor(), IColor(200, 100, 50));

  QMimeData font;
  // The text holds the point size, a dot and the face name, so this one sets 8 points.
  font.setText("8.Helv");
  dropOn(widget, &font);
  EXPECT_EQ(IFont(&window).pointSize(), 8u);
  // Exactly one entry per drop, the same ones that setFont and setBackgroundColor produce.
  EXPECT_EQ(log, (std::vector<std::string>{"w:47:3", "w:47:15"}));
}

TEST(Window, GeometryUsesLowerLeftCoordinatesOfTheParent) {
  IWindow parent(1, nullptr);
  IWindow child(2, &parent);
  // The child's Qt position is derived from the parent's height, so the parent gets its size
  // first.
  IWindowAccess::widget(&parent)->resize(400, 300);
  child.moveSizeTo(IRectangle(IPoint(10, 20), ISize(100, 50)));
  // Qt measures y from the top: 300 - 20 - 50 puts the child's upper edge at 230.
  EXPECT_EQ(IWindowAccess::widget(&child)->geometry(), QRect(10, 300 - 20 - 50, 100, 50));
  EXPECT_EQ(child.rect(), IRectangle(10, 20, 110, 70));
  child.sizeTo(ISize(60, 30));
  // The lower-left corner stays fixed when the height changes, so in Qt terms the top edge moves
  // from 230 to 300 - 20 - 30 = 250.
  EXPECT_EQ(child.position(), IPoint(10, 20));
  EXPECT_GT(IWindow::desktopWindow()->size().height(), 0);
}

TEST(Window, AutoDeletingChildGoesWithItsParentsWidgetAndHandlersDetach) {
  std::vector<std::string> log;
  auto* recorder = new Recorder("r", log);
  auto* parent = new IWindow(1, nullptr);
  auto* child = new IWindow(2, parent);
  // From here the child must be on the heap and must not be deleted by hand.
  child->setAutoDeleteObject();
  recorder->handleEventsFor(child);
  recorder->handleEventsFor(parent);
  delete parent;  // destroys the child's widget, and with it the child
  // Here the windows die before the handler, and both must have left its list.
  EXPECT_TRUE(recorder->windows().empty());
  delete recorder;

  IWindow window(3, nullptr);
  {
    // The opposite order: the handler dies first and has to remove itself from the window that
    // remains.
    Recorder shortLived("s", log);
    shortLived.handleEventsFor(&window);
  }
  EXPECT_TRUE(window.handlers().empty());
  EXPECT_THROW(Recorder("x", log).handleEventsFor(nullptr), IInvalidParameter);
}
