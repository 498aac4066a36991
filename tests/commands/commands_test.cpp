// The main window's command dispatch: every command id is reported handled,
// the tool bar commands store their id before they change the bar, the
// commands without an action do nothing, the about box comes and goes, and
// Close writes the layout keys and then closes the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include <filesystem>

#include "modaldriver.h"
#include "partsfixture.h"
#include "resources/ids.h"

namespace {

using modaldriver::whileModal;

// Matches on visibility as well as exact title, so a widget that still exists but is hidden is
// passed over. Returns null when nothing matches, and callers must check for that before using the
// result.
QWidget* visibleTopLevel(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == title) return w;
  return nullptr;
}

TEST_F(PartsListTest, CommandsWithoutAnActionAreHandledAndDoNothing) {
  // The window comes up before the file is read, so whatever start-up writes is already part of
  // `before` and cannot look like the work of a command.
  window();
  const std::string before = readFile("kelmsort.ini");
  const IToolBar::Location location = PartsListAccess::toolBar(window()).location();
  const std::vector<ULONG> rows = listPids();
  // A true result says only that the id was handled. That it did nothing shows in the comparisons
  // after the loop, which cover the file, the bar, the list rows and the message boxes.
  for (USHORT id : {USHORT(130), USHORT(134), USHORT(146), USHORT(300), USHORT(1), USHORT(2), USHORT(120)}) {
    EXPECT_TRUE(command(id)) << id;
  }
  EXPECT_EQ(readFile("kelmsort.ini"), before);
  EXPECT_EQ(PartsListAccess::toolBar(window()).location(), location);
  EXPECT_EQ(listPids(), rows);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PartsListTest, ToolbarCommandsStoreTheirIdAndPlaceTheBar) {
  struct Case {
    USHORT id;
    IToolBar::Location location;
    IToolBar::ButtonView view;
  };
  // The rows run in this order on one window and build on one another. The three view commands
  // expect aboveClient because the toolbarTop rows before them put the bar there, so moving a row
  // can change what the later ones must expect.
  const Case cases[] = {
      {command_id::toolbarBottom, IToolBar::belowClient, IToolBar::bitmapAndTextView},
      {command_id::toolbarLeft, IToolBar::leftOfClient, IToolBar::bitmapAndTextView},
      {command_id::toolbarRight, IToolBar::rightOfClient, IToolBar::bitmapAndTextView},
      {command_id::toolbarFloating, IToolBar::floating, IToolBar::bitmapAndTextView},
      {command_id::toolbarTop, IToolBar::aboveClient, IToolBar::bitmapAndTextView},
      {command_id::toolbarTop, IToolBar::aboveClient, IToolBar::bitmapAndTextView},  // again: stored again
      {command_id::toolbarBitmaps, IToolBar::aboveClient, IToolBar::bitmapView},
      {command_id::toolbarTexts, IToolBar::aboveClient, IToolBar::textView},
      {command_id::toolbarBitmapsAndTexts, IToolBar::aboveClient, IToolBar::bitmapAndTextView},
  };
  IToolBar& bar = PartsListAccess::toolBar(window());
  for (const Case& c : cases) {
    // A value of its own first, so that each write is seen.
    PartsListAccess::profile(window()).addOrReplaceElementWithKey("toolbar", LONG(0));
    EXPECT_TRUE(command(c.id));
    // A second IProfile reads the key back from the file, so the check sees what was stored there
    // and not what the window's own profile object holds.
    EXPECT_EQ(IProfile("kelmsort.ini").setDefaultApplicationName("kelmsort").integerWithKey("toolbar"), c.id);
    EXPECT_EQ(bar.location(), c.location) << c.id;
    EXPECT_EQ(bar.buttonView(), c.view) << c.id;
  }
  EXPECT_TRUE(boxes.empty());
}

// The write fails, the exception leaves the command, and the bar is still above the client. This
// pins the order of steps: the id is stored first and the bar moves only after that has succeeded.
// toolbarLeft is used because its place differs from the starting one, so a move would be seen.
TEST_F(PartsListTest, AFailedToolbarWriteLeavesTheBarWhereItWas) {
  window();
  // The profile file becomes a directory: the write cannot replace it.
  std::filesystem::remove("kelmsort.ini");
  // The inner directory keeps kelmsort.ini from being empty, so a plain remove of that name fails
  // too. For the same reason the clean-up needs remove_all.
  std::filesystem::create_directories("kelmsort.ini/blocked");
  EXPECT_THROW(command(command_id::toolbarLeft), IException);
  EXPECT_EQ(PartsListAccess::toolBar(window()).location(), IToolBar::aboveClient);
  std::filesystem::remove_all("kelmsort.ini");
}

TEST_F(PartsListTest, AnExceptionLeavingACommandIsShownAndTheProgramGoesOn) {
  window();
  std::filesystem::remove("kelmsort.ini");
  std::filesystem::create_directories("kelmsort.ini/blocked");
  // As a click on the menu delivers it: from the message loop.
  window().postEvent(WM_COMMAND, IEventParameter(command_id::toolbarRight, USHORT(0)), IEventParameter(CMDSRC_MENU, 0));
  // The posted command runs only here. Called directly, as in the test above, the same failure is
  // thrown to the caller; out of the message loop it has to end as a message box instead.
  QApplication::processEvents();
  // Asserted, not just expected, because boxes[0] is read next.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].title.empty());
  EXPECT_NE(boxes[0].text.str().find("kelmsort.ini"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(PartsListAccess::toolBar(window()).location(), IToolBar::aboveClient);
  std::filesystem::remove_all("kelmsort.ini");
  // The window still takes commands.
  EXPECT_TRUE(command(command_id::toolbarRight));
  EXPECT_EQ(PartsListAccess::toolBar(window()).location(), IToolBar::rightOfClient);
}

TEST_F(PartsListTest, TheStoredToolbarCommandIsReplayedAtStartUp) {
  {
    // The inner scope ends the profile object's life before window() starts the program on the
    // file it wrote.
    IProfile profile("kelmsort.ini");
    profile.setDefaultApplicationName("kelmsort");
    profile.addOrReplaceElementWithKey("FontVector", LONG(0));
    profile.addOrReplaceElementWithKey("FontNonProp", LONG(0));
    profile.addOrReplaceElementWithKey("FontFace", IString("Helv"));
    profile.addOrReplaceElementWithKey("FontSize", LONG(10));
    profile.addOrReplaceElementWithKey("FontBold", LONG(0));
    profile.addOrReplaceElementWithKey("FontItalic", LONG(0));
    profile.addOrReplaceElementWithKey("toolbar", LONG(126));
  }
  window();
  EXPECT_EQ(PartsListAccess::toolBar(window()).location(), IToolBar::leftOfClient);
  // The first window has to go before the key is changed: the next window() then starts anew and
  // reads 133, and nothing the closing writes can replace that value.
  closeWindow();

  // A stored process command is never run at start-up: 124 is replayed.
  IProfile("kelmsort.ini").setDefaultApplicationName("kelmsort").addOrReplaceElementWithKey("toolbar", LONG(133));
  window();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(PartsListAccess::toolBar(window()).location(), IToolBar::aboveClient);
  // The replayed command stores its own id like any other tool bar command, so the 133 in the file
  // has become 124.
  EXPECT_EQ(IProfile("kelmsort.ini").setDefaultApplicationName("kelmsort").integerWithKey("toolbar"), 124);
}

TEST_F(PartsListTest, CollapseAndExpandChangeTheTreeAndTheListWithIt) {
  tree().expandTree();
  const ULONG all = tree().objectCount();
  // With a single object the collapsed and the expanded list would look alike, and the checks
  // below would prove nothing.
  ASSERT_GT(all, 1u);
  EXPECT_TRUE(command(command_id::collapse));
  // Collapsing leaves the row of pid 0 alone in the list, so the list follows what the tree shows.
  EXPECT_EQ(listPids(), std::vector<ULONG>{0});
  EXPECT_FALSE(tree().isExpanded(tree().topNode()));
  EXPECT_TRUE(command(command_id::expand));
  EXPECT_EQ(list().shownObjects().size(), all);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PartsListTest, AboutShowsAFreshBoxModallyAndDestroysIt) {
  window().moveSizeTo(IRectangle(100, 100, 700, 550));
  IRectangle shownAt;
  bool wasVisible = false;
  // The callback is set up before the command is sent, because the command does not return until
  // the box has been closed, and it is the callback's click that closes it.
  whileModal([&] {
    QWidget* box = visibleTopLevel("About torvane");
    ASSERT_NE(box, nullptr);
    // Set inside the callback so that the test can tell afterwards that the callback ran and found
    // the box.
    wasVisible = true;
    // The button's object name is its window id written in decimal.
    auto* button = box->findChild<QAbstractButton*>(QString::number(window_id::aboutOkButton));
    ASSERT_NE(button, nullptr);
    button->click();
  });
  EXPECT_TRUE(command(command_id::about));
  EXPECT_TRUE(wasVisible);
  // The box is gone once the command returns.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->windowTitle(), "About torvane");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PartsListTest, CloseWritesTheLayoutKeysThenClosesTheWindow) {
  window().moveSizeTo(IRectangle(40, 60, 840, 660));
  // Lets pending move and size events finish, so the frame and the split percentages read next are
  // the ones Close will write.
  QApplication::processEvents();
  const IRectangle frame = window().rect();
  const ULONG left = PartsListAccess::mainSplit(window())->splitWindowPercentage(PartsListAccess::leftSplit(window()));
  const ULONG right = PartsListAccess::mainSplit(window())->splitWindowPercentage(PartsListAccess::rightSplit(window()));
  // Close writes its keys but reports the command as not handled, which leaves the default
  // processing free to close the frame.
  EXPECT_FALSE(systemCommand(SC_CLOSE));

  IProfile profile("kelmsort.ini");
  profile.setDefaultApplicationName("kelmsort");
  // The percentages are stored as decimal text, whereas position and size are raw bytes: two
  // 4-byte numbers each, hence the length of 8.
  EXPECT_EQ(profile.elementWithKey("splitprop_can1"), IString(left));
  EXPECT_EQ(profile.elementWithKey("splitprop_can2"), IString(right));
  const IString position = profile.elementWithKey("position");
  const IString size = profile.elementWithKey("size");
  ASSERT_EQ(position.length(), 8u);
  ASSERT_EQ(size.length(), 8u);
  // Copies the number at index i out of the raw bytes; index 1 takes bytes 4 to 7. memcpy is used
  // because the text buffer need not be aligned for a LONG.
  auto at = [](const IString& s, int i) {
    LONG v;
    std::memcpy(&v, s.c_str() + 4 * i, 4);
    return v;
  };
  EXPECT_EQ(at(position, 0), frame.left());
  EXPECT_EQ(at(position, 1), frame.bottom());
  EXPECT_EQ(at(size, 0), frame.width());
  EXPECT_EQ(at(size, 1), frame.height());

  // Sent as the window system sends it, Close also closes the frame.
  window().sendEvent(WM_SYSCOMMAND, IEventParameter(SC_CLOSE, USHORT(0)), IEventParameter(CMDSRC_MENU, 0));
  QApplication::processEvents();
  EXPECT_FALSE(window().isValid());
}

// These commands give the same false result as Close, so only the unchanged file and the still
// valid window tell them apart from it.
TEST_F(PartsListTest, OtherSystemCommandsWriteNothing) {
  window();
  const std::string before = readFile("kelmsort.ini");
  for (USHORT id : {SC_MINIMIZE, SC_MAXIMIZE, SC_MOVE, SC_SIZE, SC_RESTORE}) EXPECT_FALSE(systemCommand(id)) << id;
  EXPECT_EQ(readFile("kelmsort.ini"), before);
  EXPECT_TRUE(window().isValid());
}

}  // namespace
