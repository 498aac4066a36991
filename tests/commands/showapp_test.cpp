// Show application, under an X server of the test's own with openbox: the
// selected process's window comes to the foreground; the first of two
// windows of one process in task-list order; a process without a window,
// the top row and no selection change nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "partsfixture.h"
#include "xserver.h"
#include "resources/ids.h"

using namespace std::chrono_literals;
using osproctest::eventually;
using osproctest::XServer;

namespace {

class ShowApplicationTest : public PartsListTest {
protected:
  void SetUp() override {
    PartsListTest::SetUp();
    try {
      server.emplace();
      server->startWindowManager();
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no X server for the test: " << e.what();
    }
    if (const char* old = std::getenv("DISPLAY")) savedDisplay = old;
    ::setenv("DISPLAY", server->name().c_str(), 1);
  }
  void TearDown() override {
    PartsListTest::TearDown();
    if (savedDisplay)
      ::setenv("DISPLAY", savedDisplay->c_str(), 1);
    else
      ::unsetenv("DISPLAY");
  }

  // The active window stays `expected` for a while after a command that
  // should change nothing.
  bool staysActive(unsigned long expected) {
    return !eventually([&] { return server->activeWindow() != expected; }, 500ms);
  }

  std::optional<XServer> server;
  std::optional<std::string> savedDisplay;
};

TEST_F(ShowApplicationTest, BringsTheSelectedProcessesWindowToTheForeground) {
  XServer::Window a = server->openWindow("kelmsort test A");
  XServer::Window b = server->openWindow("kelmsort test B");
  // A second window that names A's process: A has two task-list entries,
  // its own first.
  XServer::Window second = server->openWindow("kelmsort test A2", {"--pid", std::to_string(a.process.pid())});
  osproctest::Child windowless = osproctest::startProgram({"sleep", "1000"});
  ASSERT_TRUE(eventually([&] { return server->activeWindow() == second.id; }));

  window();  // reads the host with the three window processes in it

  ASSERT_TRUE(tree().selectProcess(ULONG(b.process.pid())));
  EXPECT_TRUE(command(command_id::showApplication));
  EXPECT_TRUE(eventually([&] { return server->activeWindow() == b.id; }));

  ASSERT_TRUE(tree().selectProcess(ULONG(a.process.pid())));
  EXPECT_TRUE(command(command_id::showApplication));
  EXPECT_TRUE(eventually([&] { return server->activeWindow() == a.id; }));
  EXPECT_TRUE(staysActive(a.id));  // not the second window after it

  ASSERT_TRUE(tree().selectProcess(ULONG(windowless.pid())));
  EXPECT_TRUE(command(command_id::showApplication));
  EXPECT_TRUE(staysActive(a.id));

  ASSERT_TRUE(tree().selectProcess(0));
  EXPECT_TRUE(command(command_id::showApplication));
  EXPECT_TRUE(staysActive(a.id));

  for (ICnrObj* row : list().shownObjects()) list().setSelected(row, false);
  ASSERT_EQ(tree().selectedPid(), 0xFFFFFFFFu);
  EXPECT_TRUE(command(command_id::showApplication));
  EXPECT_TRUE(staysActive(a.id));
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
