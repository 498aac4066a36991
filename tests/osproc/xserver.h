#pragma once
// An X server of the test's own (Xvfb on a free display) and, optionally, a
// window manager on it. Both end when their objects go out of scope.

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "childprocess.h"

namespace osproctest {

class XServer {
 public:
  XServer();  // Throws when Xvfb does not start.
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N"
  const std::string& name() const { return name_; }
  // A connection of the test's own, to look at what the services did.
  Display* display() const { return display_; }

  // The window managers that the tests run: openbox and fluxbox keep the
  // EWMH lists and desktops, twm frames windows as ICCCM says and keeps no
  // lists.
  enum class Manager { openbox, fluxbox, twm };
  // Starts that window manager and waits until it maps windows.
  void startWindowManager(Manager manager = Manager::openbox);
  void stopWindowManager();

  // A window of a new osproc_testwindow process; waits until it is mapped.
  struct Window {
    Child process;
    unsigned long id = 0;
  };
  Window openWindow(const std::string& title, const std::vector<std::string>& options = {});

  // The window that _NET_ACTIVE_WINDOW on the root names (0 when none).
  unsigned long activeWindow() const;
  // The window that has the input focus.
  unsigned long focusWindow() const;

 private:
  Child server_;
  Child windowManager_;
  // The home directory of a window manager that writes its settings there.
  std::string managerHome_;
  std::string name_;
  Display* display_ = nullptr;
};

// Polls `condition` until it holds or `timeout` passes; returns its last value.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    struct timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace osproctest
