#include "xserver.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace std::chrono_literals;

namespace osproctest {
namespace {

bool hasProperty(Display* display, ::Window window, const char* property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 0, False, AnyPropertyType, &type,
                     &format, &count, &after, &data);
  if (data != nullptr) XFree(data);
  return type != None;
}

std::vector<unsigned long> windowsOf(Display* display, ::Window window, const char* property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      auto* longs = reinterpret_cast<unsigned long*>(data);
      values.assign(longs, longs + count);
    }
    XFree(data);
  }
  return values;
}

// The tests' settings of twm, beside this source.
std::string twmConfig() { return (std::filesystem::path(__FILE__).parent_path() / "twmrc").string(); }

}  // namespace

XServer::XServer() {
  // Xvfb picks a free display itself and names it on the descriptor once it
  // accepts connections.
  server_ = startProgram({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  std::optional<std::string> number = server_.readLine(20s);
  if (!number || number->empty()) throw std::runtime_error("Xvfb did not start");
  name_ = ":" + *number;
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot open " + name_);
}

XServer::~XServer() {
  stopWindowManager();
  if (display_ != nullptr) XCloseDisplay(display_);
  if (server_.pid() > 0) server_.endWith(SIGTERM);
}

void XServer::startWindowManager(Manager manager) {
  const std::vector<std::string> display = {"DISPLAY=" + name_};
  switch (manager) {
    case Manager::openbox: windowManager_ = startProgram({"openbox", "--sm-disable"}, display); break;
    case Manager::fluxbox: {
      // Fluxbox writes its first settings into ~/.fluxbox; it gets a home of
      // its own, so that the tests leave the user's alone.
      char home[] = "/tmp/kelmsort-fluxbox-XXXXXX";
      if (mkdtemp(home) == nullptr) throw std::runtime_error("no home for fluxbox");
      managerHome_ = home;
      // Without a background of its style's it starts no helper that would
      // open a window of its own when it cannot draw one.
      std::filesystem::create_directory(managerHome_ + "/.fluxbox");
      std::ofstream(managerHome_ + "/.fluxbox/overlay") << "background: none\n";
      windowManager_ = startProgram({"fluxbox"}, {"DISPLAY=" + name_, "HOME=" + managerHome_});
      break;
    }
    case Manager::twm: windowManager_ = startProgram({"twm", "-f", twmConfig()}, display); break;
  }
  const ::Window root = DefaultRootWindow(display_);
  // An EWMH window manager names its check window early in its start-up and
  // publishes the (empty) client list once it has taken over the screen; a
  // window mapped before that is never shown.
  if (manager != Manager::twm) {
    bool managing = eventually([&] {
      std::vector<unsigned long> check = windowsOf(display_, root, "_NET_SUPPORTING_WM_CHECK");
      return check.size() == 1 && !windowsOf(display_, check[0], "_NET_SUPPORTING_WM_CHECK").empty() &&
             hasProperty(display_, root, "_NET_CLIENT_LIST");
    }, 20s);
    if (!managing) throw std::runtime_error("the window manager did not start");
  }
  // Even then a window mapped at once may go unshown while the manager
  // finishes its start-up; it is ready when a probe window gets mapped and
  // managed (WM_STATE is the manager's mark on every window it manages).
  for (int attempt = 0; attempt < 20; ++attempt) {
    Child probe = startProgram({OSPROC_TESTWINDOW, "probe"}, display);
    std::optional<std::string> id = probe.readLine(1s);
    if (id && eventually([&] { return hasProperty(display_, std::stoul(*id), "WM_STATE"); }, 1s)) return;
  }
  throw std::runtime_error("the window manager does not map windows");
}

void XServer::stopWindowManager() {
  // A window manager that does not end on being asked (fluxbox, at times)
  // is ended with SIGKILL.
  if (windowManager_.pid() > 0) {
    ::kill(windowManager_.pid(), SIGTERM);
    if (!windowManager_.waitFor(2s)) windowManager_.endWith(SIGKILL);
  }
  if (!managerHome_.empty()) std::filesystem::remove_all(managerHome_);
  managerHome_.clear();
}

XServer::Window XServer::openWindow(const std::string& title, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {OSPROC_TESTWINDOW, title};
  argv.insert(argv.end(), options.begin(), options.end());
  Window window;
  window.process = startProgram(argv, {"DISPLAY=" + name_});
  std::optional<std::string> id = window.process.readLine(10s);
  if (!id) throw std::runtime_error("the test window did not open");
  window.id = std::stoul(*id);
  return window;
}

unsigned long XServer::activeWindow() const {
  std::vector<unsigned long> active = windowsOf(display_, DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW");
  return active.empty() ? 0 : active[0];
}

unsigned long XServer::focusWindow() const {
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

}  // namespace osproctest
