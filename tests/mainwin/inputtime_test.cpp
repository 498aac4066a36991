// The time of the user's last input, as a switch to another program's window
// is stamped with it: a real click on a frame and a real key press, on an X
// server of the test's own, are noted with the server's time of each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/iresource.h"
#include "platform/ui/iapp.h"
#include "platform/ui/iframe.h"
#include "tests/osproc/xserver.h"
// After GoogleTest and Qt: Xlib defines names that both use.
#include "platform/os/usertime.h"

using namespace std::chrono_literals;

namespace {

// Runs the application's events for a while.
void runEvents(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(5ms);
  }
}

TEST(UserInputTime, ClicksAndKeysAreNotedWithTheirOwnTime) {
  osproctest::XServer x;
  setenv("DISPLAY", x.name().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int argc = 1;
  char name[] = "kelmsort-inputtime";
  char* argv[] = {name, nullptr};
  ICurrentApplication::initialize(argc, argv);
  installProgramResources();

  IFrameWindow frame(IResourceId(1000), nullptr, nullptr, IRectangle(100, 100, 500, 400));
  frame.show();
  QWidget* widget = QApplication::topLevelWidgets().isEmpty() ? nullptr : QApplication::topLevelWidgets().first();
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(osproctest::eventually([&] {
    QCoreApplication::processEvents();
    return widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed();
  }));

  // A click, then a key press into the focused frame: each is noted with its
  // own time, not with the server's time of asking, which is later.
  const std::vector<std::vector<std::string>> inputs = {
      {"xdotool", "mousemove", "--sync", "--window", std::to_string(widget->winId()), "20", "20", "click", "1"},
      {"xdotool", "key", "shift"}};
  for (const std::vector<std::string>& input : inputs) {
    const Time before = usertime::serverTime(x.display());
    osproctest::Child tool = osproctest::startProgram(input, {"DISPLAY=" + x.name()});
    ASSERT_TRUE(tool.waitFor(10s)) << input[1];
    const Time after = usertime::serverTime(x.display());
    runEvents(300);
    const Time noted = usertime::lastUserTime(x.display());
    EXPECT_GE(noted, before) << input[1];
    EXPECT_LE(noted, after) << input[1];
  }
}

}  // namespace
