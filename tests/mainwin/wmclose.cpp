// wmclose WINDOW: asks the window manager to close a window, as its close
// button does (_NET_CLOSE_WINDOW); the manager then sends the program
// WM_DELETE_WINDOW. Unlike a key press this needs no input focus. Under a
// window manager without EWMH (twm) it sends WM_DELETE_WINDOW itself, as
// such a manager's close command does.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The window that `window`'s _NET_SUPPORTING_WM_CHECK names; None without.
Window checkWindowOf(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = None;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32 && count == 1)
    named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  if (data != nullptr) XFree(data);
  return named;
}

// A window manager that ended leaves its check window's id on the root; one
// that runs has a check window that names itself.
bool ewmhManagerRuns(Display* display) {
  const Window check = checkWindowOf(display, DefaultRootWindow(display));
  return check != None && checkWindowOf(display, check) == check;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wmclose WINDOW\n");
    return 2;
  }
  Window window = std::strtoul(argv[1], nullptr, 0);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "wmclose: cannot open the display\n");
    return 1;
  }
  // The check window of a manager that ended is gone.
  XSetErrorHandler(ignoreErrors);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.format = 32;
  if (ewmhManagerRuns(display)) {
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // the request comes from a pager or a user's tool
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
  }
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}
