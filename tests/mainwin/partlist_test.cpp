// The main window built as the program builds it, headless, in a temporary
// current directory: the settings profile read at start-up and written by
// the toolbar commands and by Close, the layout and the fly-over help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/iprofile.h"
#include "platform/ui/imsgbox.h"
#include "platform/ui/private/qtconv.h"
#include "resources/ids.h"
#include "tests/mainwin/testdir.h"
#include "window/partlist.h"

namespace {

class MainWindow : public TempCurrentDir {
protected:
  void SetUp() override {
    TempCurrentDir::SetUp();
    IMessageBox::setResponder([this](const IMessageBox::Shown& shown) {
      boxes.push_back(shown.text.str());
      titles.push_back(shown.title.str());
      return IMessageBox::ok;
    });
  }
  void TearDown() override {
    window.reset();
    IMessageBox::setResponder(nullptr);
    TempCurrentDir::TearDown();
  }

  // A profile with these "key=HEX" lines in the program's section.
  void profileWith(const std::string& lines) { writeFile("kelmsort.ini", "[kelmsort]\n" + lines); }
  static std::string fontKeys() {
    return "FontVector=00000000\nFontNonProp=00000000\nFontFace=436F7572696572\nFontSize=0C000000\n"
           "FontBold=01000000\nFontItalic=00000000\n";
  }

  PartsList& start() {
    window = std::make_unique<PartsList>();
    return *window;
  }
  QMainWindow* frame() { return static_cast<QMainWindow*>(IWindowAccess::widget(window.get())); }
  QToolBar* toolBar() { return frame()->findChild<QToolBar*>(QString::number(window_id::toolBar)); }

  // Closes the window as the user does and ends it; answers the value of a
  // key of the profile then ("" when it is missing).
  void closeWindow() {
    QCloseEvent event;
    QApplication::sendEvent(frame(), &event);
    QApplication::processEvents();
    EXPECT_FALSE(window->isValid()) << "the window did not close";
    window.reset();
  }
  static std::string key(const std::string& name) {
    IProfile profile("kelmsort.ini");
    profile.setDefaultApplicationName("kelmsort");
    return profile.containsKeyName(IString(name)) ? profile.elementWithKey(IString(name)).str() : std::string();
  }
  static LONG integerKey(const std::string& name) {
    IProfile profile("kelmsort.ini");
    profile.setDefaultApplicationName("kelmsort");
    return profile.integerWithKey(IString(name));
  }

  std::unique_ptr<PartsList> window;
  std::vector<std::string> boxes;
  std::vector<std::string> titles;
};

// A directory in which no file can be made, for the running user: one
// without write permission, or /proc where that does not stop the user
// (root). Empty when no such directory is found.
std::filesystem::path unwritableDirectory(const std::filesystem::path& scratch) {
  auto refusesFiles = [](const std::filesystem::path& dir) {
    const std::string probe = (dir / "kelmsort-probe").string();
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
  };
  const std::filesystem::path readOnly = scratch / "readonly";
  std::filesystem::create_directory(readOnly);
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (refusesFiles(readOnly)) return readOnly;
  if (refusesFiles("/proc")) return "/proc";
  return {};
}

TEST_F(MainWindow, FirstStartWithoutProfile) {
  PartsList& w = start();
  EXPECT_FALSE(w.isVisible()) << "the constructor does not show the frame";
  EXPECT_EQ(w.title(), "Torvane Ostrelle 1998");
  // The replay of the default toolbar command is the profile's only key.
  EXPECT_EQ(readFile("kelmsort.ini"), "[kelmsort]\ntoolbar=7C000000\n");
  EXPECT_EQ(frame()->toolBarArea(toolBar()), Qt::TopToolBarArea);
  // The containers use "Helv" 8.
  for (QTreeView* view : frame()->findChildren<QTreeView*>()) {
    EXPECT_EQ(view->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(view->font().pointSize(), 8);
  }
  // A frame minimized at that moment is restored before it is shown.
  w.minimize();
  ASSERT_TRUE(w.isMinimized());
  w.restoreAndShow();
  EXPECT_FALSE(w.isMinimized());
  EXPECT_TRUE(w.isVisible());
  closeWindow();
  EXPECT_EQ(key("splitprop_can1"), "80");
  EXPECT_EQ(key("splitprop_can2"), "20");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindow, TreeHoldsTheProcessesBelowRootWithTheListLevelBeside) {
  start().restoreAndShow();
  QApplication::processEvents();
  QTreeView* tree = frame()->findChild<QWidget*>(QString::number(window_id::treeCanvas))->findChild<QTreeView*>();
  QTreeView* list = frame()->findChild<QWidget*>(QString::number(window_id::listCanvas))->findChild<QTreeView*>();
  ASSERT_TRUE(tree && list);
  ASSERT_EQ(tree->model()->rowCount(), 1);
  QModelIndex root = tree->model()->index(0, 0);
  EXPECT_EQ(root.data().toString(), QStringLiteral("root"));
  EXPECT_TRUE(tree->isExpanded(root));
  // This machine has processes below the top node (at least its first one);
  // the list shows the tree's visible rows, the top node first.
  int children = tree->model()->rowCount(root);
  EXPECT_GT(children, 0);
  ASSERT_EQ(list->model()->rowCount(), children + 1);
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("0"));
  // Row by row the two stand level.
  EXPECT_EQ(tree->visualRect(root).y() + tree->viewport()->mapTo(frame(), QPoint()).y(),
            list->visualRect(list->model()->index(0, 0)).y() + list->viewport()->mapTo(frame(), QPoint()).y());
  for (int i = 0; i < std::min(children, 8); ++i) {
    QModelIndex treeRow = tree->model()->index(i, 0, root);
    QModelIndex listRow = list->model()->index(i + 1, 0);
    EXPECT_EQ(tree->visualRect(treeRow).y() + tree->viewport()->mapTo(frame(), QPoint()).y(),
              list->visualRect(listRow).y() + list->viewport()->mapTo(frame(), QPoint()).y())
        << "row " << i + 1;
  }
}

TEST_F(MainWindow, ToolBarReadsInFourGroups) {
  start();
  std::vector<std::string> items;
  for (QAction* action : toolBar()->actions()) {
    QWidget* w = toolBar()->widgetForAction(action);
    if (auto* button = qobject_cast<QToolButton*>(w))
      items.push_back(iui::fromQString(button->text()).str());
    else if (w && w->objectName() == QStringLiteral("gap"))
      items.push_back("|");
  }
  EXPECT_EQ(items, (std::vector<std::string>{"Fonts", "|", "Kill", "Refresh", "Show application", "|", "Collapse",
                                             "Expand", "|", "About..."}));
}

TEST_F(MainWindow, StoredToolbarCommandIsReplayedOnlyWithTheFontKeys) {
  struct Case {
    std::string lines;
    LONG stored;
    Qt::ToolBarArea area;
  };
  const Case cases[] = {
      {fontKeys() + "toolbar=7E000000\n", 126, Qt::LeftToolBarArea},
      {fontKeys() + "toolbar=7D000000\n", 125, Qt::BottomToolBarArea},
      {"toolbar=7F000000\n", 124, Qt::TopToolBarArea},             // no font keys
      {fontKeys() + "toolbar=85000000\n", 124, Qt::TopToolBarArea},  // 133, Kill
      {fontKeys() + "toolbar=87000000\n", 124, Qt::TopToolBarArea},  // 135, Refresh
  };
  for (const Case& c : cases) {
    profileWith(c.lines);
    start();
    EXPECT_EQ(integerKey("toolbar"), c.stored) << c.lines;
    EXPECT_EQ(frame()->toolBarArea(toolBar()), c.area) << c.lines;
    window.reset();
  }
  EXPECT_TRUE(boxes.empty()) << "no kill prompt, no refresh message at start-up";
  // The stored font reaches the containers.
  profileWith(fontKeys() + "toolbar=7E000000\n");
  start();
  for (QTreeView* view : frame()->findChildren<QTreeView*>()) {
    EXPECT_EQ(view->font().family(), QStringLiteral("DejaVu Sans Mono"));  // what "Courier" stands for
    EXPECT_EQ(view->font().pointSize(), 12);
    EXPECT_TRUE(view->font().bold());
  }
}

TEST_F(MainWindow, FloatingToolbarIsAToolWindowTitledByString1015) {
  profileWith(fontKeys() + "toolbar=80000000\n");
  start().restoreAndShow();
  EXPECT_TRUE(toolBar()->isWindow());
  // The bar shows once the frame is up.
  for (int i = 0; i < 200 && !toolBar()->isVisible(); ++i) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  EXPECT_TRUE(toolBar()->isVisible());
  EXPECT_EQ(toolBar()->windowTitle(), QStringLiteral("Torvane's Toolbar"));
}

TEST_F(MainWindow, WindowGroupPlacesTheFrame) {
  struct Case {
    const char* lines;
    std::optional<IRectangle> expected;
  };
  const Case cases[] = {
      {"size=2003000058020000\nposition=640000003C000000\n", IRectangle(100, 60, 900, 660)},
      {"size=E0FCFFFF58020000\nposition=E80300003C000000\n", IRectangle(200, 60, 1000, 660)},  // width -800
      {"size=2003000058020000\n", std::nullopt},                                                 // no position
      {"size=20030000580200\nposition=640000003C000000\n", std::nullopt},                       // 7 bytes
  };
  for (const Case& c : cases) {
    profileWith(c.lines);
    IRectangle proposed;
    {
      // Where the desktop puts a new frame.
      writeFile("kelmsort.ini", "");
      proposed = start().rect();
      window.reset();
      profileWith(c.lines);
    }
    PartsList& w = start();
    EXPECT_EQ(w.rect(), c.expected.value_or(proposed)) << c.lines;
    window.reset();
  }
  // A stored size of 0 by 0 keeps the frame's own size.
  writeFile("kelmsort.ini", "");
  ISize own = start().size();
  window.reset();
  profileWith("size=0000000000000000\nposition=0A00000014000000\n");
  EXPECT_EQ(start().rect(), IRectangle(IPoint(10, 20), own));
}

TEST_F(MainWindow, ARectangleBelowTheFramesMinimumKeepsItsLowerLeftCorner) {
  // 40 by 30 at (100, 200); with the tool bar on the left (replayed after
  // the rectangle is placed) the frame's minimum is wider still.
  const std::string small = "size=280000001E000000\nposition=64000000C8000000\n";
  for (const std::string& lines : {small, fontKeys() + "toolbar=7E000000\n" + small}) {
    profileWith(lines);
    PartsList& w = start();
    w.restoreAndShow();
    QApplication::processEvents();
    EXPECT_EQ(w.position(), IPoint(100, 200)) << lines;
    EXPECT_GT(w.size().width(), 40) << lines;
    EXPECT_GT(w.size().height(), 30) << lines;
    window.reset();
  }
}

TEST_F(MainWindow, SplitGroupDividesTheMainSplit) {
  struct Case {
    const char* lines;
    const char* left;
    const char* right;
  };
  const Case cases[] = {
      {"splitprop_can1=3730\nsplitprop_can2=3330\n", "70", "30"},       // "70", "30"
      {"splitprop_can1=30\nsplitprop_can2=3330\n", "50", "50"},         // "0", "30"
      {"splitprop_can1=616263\nsplitprop_can2=3330\n", "50", "50"},     // "abc", "30"
      {"splitprop_can1=3730\n", "80", "20"},                            // "70", missing
      {"splitprop_can1=313530\nsplitprop_can2=3230\n", "83", "17"},     // "150" bounded to 100
      {"splitprop_can1=\nsplitprop_can2=\n", "50", "50"},               // empty texts
  };
  for (const Case& c : cases) {
    profileWith(c.lines);
    start();
    closeWindow();
    EXPECT_EQ(key("splitprop_can1"), c.left) << c.lines;
    EXPECT_EQ(key("splitprop_can2"), c.right) << c.lines;
  }
}

TEST_F(MainWindow, CloseWritesTheFourLayoutKeysAndOtherSystemCommandsNothing) {
  PartsList& w = start();
  w.moveSizeTo(IRectangle(IPoint(30, 40), ISize(700, 500)));
  w.restoreAndShow();
  std::string before = readFile("kelmsort.ini");
  w.sendEvent(WM_SYSCOMMAND, SC_MOVE);
  w.sendEvent(WM_SYSCOMMAND, SC_MAXIMIZE);
  w.sendEvent(WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_EQ(readFile("kelmsort.ini"), before);
  EXPECT_TRUE(w.isValid());
  w.moveSizeTo(IRectangle(IPoint(30, 40), ISize(700, 500)));
  closeWindow();
  EXPECT_EQ(readFile("kelmsort.ini"),
            "[kelmsort]\ntoolbar=7C000000\nsplitprop_can1=3830\nsplitprop_can2=3230\n"
            "position=1E00000028000000\nsize=BC020000F4010000\n");
}

TEST_F(MainWindow, AFailedLayoutWriteIsShownAndTheWindowStillCloses) {
  start().restoreAndShow();
  // The profile can no longer be replaced: a directory stands in its place.
  std::filesystem::remove("kelmsort.ini");
  std::filesystem::create_directories("kelmsort.ini/blocked");
  closeWindow();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("kelmsort.ini"), std::string::npos) << boxes[0];
}

TEST_F(MainWindow, AProfileThatCannotBeWrittenIsShownAndTheWindowStillStarts) {
  const std::filesystem::path dir = unwritableDirectory(dir_);
  if (dir.empty()) GTEST_SKIP() << "no directory refuses new files to this user";
  std::filesystem::current_path(dir);
  // The replayed tool-bar command cannot store itself: its failure is shown
  // in a box without a title of the program's own, and the window is built,
  // the tool bar where the failed command leaves it.
  ASSERT_NO_THROW(start());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("kelmsort.ini"), std::string::npos) << boxes[0];
  EXPECT_EQ(titles[0], "");
  EXPECT_EQ(frame()->toolBarArea(toolBar()), Qt::TopToolBarArea);
  EXPECT_GT(frame()->findChild<QWidget*>(QString::number(window_id::treeCanvas))->findChild<QTreeView*>()->model()->rowCount(), 0);
  window->restoreAndShow();
  // Closing shows the failed layout write the same way, and closes.
  closeWindow();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find("kelmsort.ini"), std::string::npos) << boxes[1];
  EXPECT_FALSE(std::filesystem::exists(dir / "kelmsort.ini"));
}

TEST_F(MainWindow, EveryCommandIsHandledAndToolbarCommandsAreStoredFirst) {
  PartsList& w = start();
  for (ULONG id : {130u, 134u, 146u, 300u, 0u}) {
    std::string before = readFile("kelmsort.ini");
    // Reported handled: nothing goes on to other handling.
    w.sendEvent(WM_COMMAND, id);
    EXPECT_EQ(readFile("kelmsort.ini"), before) << id;
  }
  const std::pair<ULONG, Qt::ToolBarArea> places[] = {
      {125, Qt::BottomToolBarArea}, {127, Qt::RightToolBarArea}, {124, Qt::TopToolBarArea}, {124, Qt::TopToolBarArea}};
  for (auto [id, area] : places) {
    w.sendEvent(WM_COMMAND, id);
    EXPECT_EQ(integerKey("toolbar"), LONG(id));
    EXPECT_EQ(frame()->toolBarArea(toolBar()), area);
  }
  const std::pair<ULONG, Qt::ToolButtonStyle> views[] = {
      {121, Qt::ToolButtonIconOnly}, {122, Qt::ToolButtonTextOnly}, {123, Qt::ToolButtonTextUnderIcon}};
  for (auto [id, style] : views) {
    w.sendEvent(WM_COMMAND, id);
    EXPECT_EQ(integerKey("toolbar"), LONG(id));
    for (ULONG button : {window_id::fontsButton, window_id::killButton, window_id::refreshButton,
                         window_id::showApplicationButton, window_id::collapseButton, window_id::expandButton,
                         window_id::aboutButton})
      EXPECT_EQ(toolBar()->findChild<QToolButton*>(QString::number(button))->toolButtonStyle(), style) << id;
  }
}

TEST_F(MainWindow, FlyOverHelpOverTheButtonsAndTheBar) {
  start().restoreAndShow();
  auto* kill = toolBar()->findChild<QToolButton*>(QString::number(window_id::killButton));
  ASSERT_NE(kill, nullptr);
  QWidget* bubble = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == QString::number(window_id::flyText)) bubble = top;
  ASSERT_NE(bubble, nullptr);
  auto* info = frame()->findChild<QLabel*>(QString::number(window_id::infoText));
  ASSERT_NE(info, nullptr);

  QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
  QApplication::sendEvent(kill, &enter);
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_EQ(static_cast<QLabel*>(bubble)->text(), QStringLiteral("Kill"));
  EXPECT_EQ(info->text(), QStringLiteral("Kills the selected process."));

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(kill, &leave);
  EXPECT_FALSE(bubble->isVisible());
  EXPECT_EQ(info->text(), QString());
}

TEST_F(MainWindow, CorruptProfileIsRefusedAndLeftAsItWas) {
  const std::string corrupt = "[kelmsort]\ntoolbar=7C00\nnot a line of a profile\n";
  writeFile("kelmsort.ini", corrupt);
  try {
    PartsList w;
    FAIL() << "the window was built on a corrupt profile";
  } catch (const IException& e) {
    EXPECT_NE(e.text().str().find("kelmsort.ini"), std::string::npos) << e.text();
  }
  EXPECT_EQ(readFile("kelmsort.ini"), corrupt);
}

}  // namespace
