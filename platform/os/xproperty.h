#pragma once
// Reading window properties and the window tree from an X server, and
// sending client messages to the root, shared by the task list and the
// window layer. Every reader answers "nothing" for a window that has no such
// property, one of another type or format, or one that is gone.

#include <X11/Xlib.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xproperty {

// Frees what Xlib returned when it goes out of scope.
struct XFreer {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};

// The items of a property of format 32 (windows, cardinals), which Xlib
// hands over as longs.
std::vector<unsigned long> readCardinals(Display* display, Window window, Atom property, Atom type);

// The bytes of a property of format 8 (a title, a host name).
std::optional<std::string> readText(Display* display, Window window, Atom property, Atom type);

// The windows directly below `window`, bottom to top; none for a window
// that is gone.
std::vector<Window> childrenOf(Display* display, Window window);

// The window that holds `window`; None for a window that is gone.
Window parentOf(Display* display, Window window);

// Sends the client message `message` about `window`, with its five data
// items, to the root window, where the window manager takes requests (EWMH).
void sendToRoot(Display* display, Window window, Atom message, const std::array<long, 5>& data);

// The running window manager's check window: the window that the root's
// _NET_SUPPORTING_WM_CHECK names and that names itself the same way (a stale
// property of a window manager that ended names a window that is gone).
// None when no window manager runs.
Window windowManagerCheckWindow(Display* display);

// The name that the running window manager gives itself (the _NET_WM_NAME of
// its check window); empty without one.
std::string windowManagerName(Display* display);

}  // namespace xproperty
