#include "platform/os/usertime.h"

#include <X11/Xatom.h>

namespace usertime {

namespace {

// The program has one thread; the window layer writes it, the task list reads
// it.
Time lastInput = CurrentTime;

}  // namespace

void noteInputEvent(Time time) {
  if (time != CurrentTime) lastInput = time;
}

Time lastUserTime(Display* display) { return lastInput != CurrentTime ? lastInput : serverTime(display); }

Time serverTime(Display* display) {
  // An unmapped window of this connection that no one else knows: the only
  // PropertyNotify it can get is the one asked for here.
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, InputOnly,
                                      CopyFromParent, CWEventMask, &attributes);
  const Atom property = XInternAtom(display, "_KELMSORT_TIME", False);
  const unsigned char nothing = 0;
  XChangeProperty(display, window, property, XA_STRING, 8, PropModeReplace, &nothing, 0);
  XEvent event{};
  XWindowEvent(display, window, PropertyChangeMask, &event);
  XDestroyWindow(display, window);
  return event.xproperty.time;
}

}  // namespace usertime
