// A program window for the task-list tests: opens one top-level window with a
// title and, unless told otherwise, its process id in _NET_WM_PID, prints the
// window id once the window is mapped, and runs until it is killed.
//
//   osproc_testwindow TITLE [--no-pid] [--pid N] [--no-net-name]
//
// --pid gives _NET_WM_PID another value; --no-net-name leaves the title to
// WM_NAME alone.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string title = argv[1];
  bool setPid = true;
  bool setNetName = true;
  long pid = getpid();
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-pid") == 0) setPid = false;
    if (std::strcmp(argv[i], "--no-net-name") == 0) setNetName = false;
    if (std::strcmp(argv[i], "--pid") == 0 && i + 1 < argc) pid = std::strtol(argv[++i], nullptr, 10);
  }

  // A session of its own, so that its session id differs from the test's.
  setsid();

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 3;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 200, 100, 0, 0, 0);
  XSelectInput(display, window, StructureNotifyMask);

  // WM_NAME, WM_CLIENT_MACHINE and the rest of the ICCCM properties.
  XTextProperty name{};
  char* names[] = {const_cast<char*>(title.c_str())};
  XStringListToTextProperty(names, 1, &name);
  XSetWMProperties(display, window, &name, &name, argv, argc, nullptr, nullptr, nullptr);
  XFree(name.value);
  if (setNetName) {
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  }
  if (setPid) {
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
  }
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      std::printf("%lu\n", window);
      std::fflush(stdout);
    }
  }
}
