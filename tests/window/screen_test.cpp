// The process tree beside the PID/PPID list on a real X server (an Xvfb of
// its own), filled from this host's reading and fully expanded: the rows of
// the two stand level, and a screenshot is saved for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "panes.h"
#include "platform/base/iresource.h"
#include "platform/ui/iapp.h"

namespace {

// Starts Xvfb on the first free display from 250 on; stops it at the end.
class XServer {
public:
  // Tries displays 250 to 349 in turn and stops at the first whose server creates its socket. If
  // none does, pid_ stays -1 and display_ stays empty, which main() takes as failure.
  XServer() {
    for (int n = 250; n < 350 && pid_ <= 0; ++n) {
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
      std::string display = ":" + std::to_string(n);
      pid_t child = fork();
      if (child == 0) {
        execl(KELMSORT_XVFB, "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without running the parent's exit
        // handlers or flushing its copied stdio buffers, and the polling loop below then finds it
        // ended.
        _exit(127);
      }
      // The socket's appearance is the sign that the server is up. 200 polls of 25 ms give it
      // about five seconds; a child that exits sooner ends the wait early.
      for (int i = 0; i < 200; ++i) {
        if (std::filesystem::exists(socket)) break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
          // The child is already reaped here, so its PID must not be used again. With -1 both
          // branches below are passed over, and the outer loop goes on to the next display.
          child = -1;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
      if (child > 0 && std::filesystem::exists(socket)) {
        pid_ = child;
        display_ = display;
      } else if (child > 0) {
        // Still running but without a socket after the whole wait: it is ended and reaped before
        // the next number is tried, so no stray server is left behind.
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
      }
    }
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace

TEST(Screen, TreeAndListStandLevelWithTheHostReading) {
  Panes panes;
  panes.top->moveSizeTo(IRectangle(IPoint(100, 100), ISize(700, 600)));
  panes.tree->moveSizeTo(IRectangle(IPoint(0, 0), ISize(450, 600)));
  panes.list->moveSizeTo(IRectangle(IPoint(450, 0), ISize(250, 600)));
  panes.details->hide();
  panes.tree->setFont(IFont("Helv", 9));
  panes.tree->fillTree();
  // Selecting a process also expands the tree, which puts the rows below the root's children into
  // the list too. This test's own PID is certain to be running.
  ASSERT_TRUE(panes.tree->selectProcess(ULONG(getpid())));
  QWidget* top = IWindowAccess::widget(panes.top);
  top->setWindowTitle("kelmsort: tree and PID/PPID list");
  top->show();
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  // Three rows and 5 pixels down, row 3 is cut at the top edge, its top at -5. The point (5, 1)
  // used below therefore falls on row 3, which is why the loop looks up checked + 3.
  panes.tree->scrollVertically(3 * panes.tree->rowHeight() + 5);  // the list follows
  for (int i = 0; i < 20; ++i) QApplication::processEvents();

  ASSERT_GT(panes.list->objectCount(), 20u) << "the host reading should have a few processes";
  QTreeView* tree = Panes::viewOf(panes.tree);
  QTreeView* list = Panes::viewOf(panes.list);
  EXPECT_EQ(tree->verticalScrollBar()->value(), list->verticalScrollBar()->value());
  EXPECT_EQ(tree->header()->height(), list->header()->height());
  EXPECT_EQ(tree->viewport()->height(), list->viewport()->height());
  // Each viewport has its own origin, so both are mapped into the top window before their heights
  // on screen are compared.
  EXPECT_EQ(tree->viewport()->mapTo(top, QPoint(0, 0)).y(), list->viewport()->mapTo(top, QPoint(0, 0)).y());

  // Row i of the tree and row i of the list: same place, same height, same
  // process.
  QModelIndex t = tree->indexAt(QPoint(5, 1));
  QModelIndex l = list->indexAt(QPoint(5, 1));
  int checked = 0;
  while (t.isValid() && l.isValid() && tree->visualRect(t).top() < tree->viewport()->height()) {
    QRect tr = tree->visualRect(t);
    QRect lr = list->visualRect(l);
    EXPECT_EQ(tr.top(), lr.top()) << "row " << checked;
    EXPECT_EQ(tr.height(), lr.height()) << "row " << checked;
    ICnrObj* treeRow = panes.tree->shownObjects()[std::size_t(checked + 3)];
    EXPECT_EQ(l.data().toString().toStdString(), static_cast<PartObj*>(treeRow)->pidText.str());
    t = tree->indexBelow(t);
    l = list->indexBelow(l);
    ++checked;
  }
  // Without this, a loop that ended at once on an invalid index would pass with nothing compared.
  EXPECT_GT(checked, 15);

  // Back to the top, the list following, for the picture.
  panes.tree->scrollVertically(-tree->verticalScrollBar()->value());
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);

  QDir().mkpath(KELMSORT_TEST_OUTPUT);
  QString file = QString(KELMSORT_TEST_OUTPUT) + "/tree_and_list.png";
  EXPECT_TRUE(top->grab().save(file));
  std::cout << "screenshot: " << file.toStdString() << std::endl;
  top->hide();
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  XServer server;
  if (server.display().empty()) {
    std::cerr << "no X server could be started" << std::endl;
    return 1;
  }
  // Both variables must be set before the application is initialized, because Qt picks its
  // platform plugin and connects to the display at that point.
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  installProgramResources();
  ICurrentApplication::initialize(argc, argv);
  int result = RUN_ALL_TESTS();
  return result;
}
