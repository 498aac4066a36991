#include "platform/os/xclient.h"

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>
#include <unistd.h>

#include <deque>

#include "platform/os/xproperty.h"

namespace xclient {

namespace {

// A frame holds its client within a few levels; a window tree deeper than
// this below one top-level window is not searched further.
constexpr int kDeepestClient = 8;

}  // namespace

std::optional<long> wmState(Display* display, Window window) {
  const Atom wmStateAtom = XInternAtom(display, "WM_STATE", False);
  // WM_STATE is of its own type: the state, then the icon window.
  std::vector<unsigned long> state = xproperty::readCardinals(display, window, wmStateAtom, wmStateAtom);
  if (state.empty()) return std::nullopt;
  return static_cast<long>(state[0]);
}

Window clientWindowOf(Display* display, Window topLevel) {
  std::deque<std::pair<Window, int>> queue{{topLevel, 0}};
  while (!queue.empty()) {
    auto [window, depth] = queue.front();
    queue.pop_front();
    if (wmState(display, window)) return window;
    if (depth >= kDeepestClient) continue;
    for (Window child : xproperty::childrenOf(display, window)) queue.emplace_back(child, depth + 1);
  }
  return None;
}

ClientPids::ClientPids(Display* display) : display_(display) {}

bool ClientPids::usable() const {
  if (usable_) return *usable_;
  usable_ = false;
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (!XResQueryExtension(display_, &event, &error)) return false;
  // Client ids came with version 1.2 of the extension.
  if (XResQueryVersion(display_, &major, &minor) == 0 || major < 1 || (major == 1 && minor < 2)) return false;
  // A window of this connection, to learn what the server takes for this
  // process's id.
  const Window probe = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, InputOnly,
                                     CopyFromParent, 0, nullptr);
  std::optional<pid_t> own = query(probe);
  XDestroyWindow(display_, probe);
  usable_ = own && *own == getpid();
  return *usable_;
}

std::optional<pid_t> ClientPids::pidOf(Window window) const {
  if (!usable()) return std::nullopt;
  return query(window);
}

std::optional<pid_t> ClientPids::query(XID resource) const {
  XResClientIdSpec spec{};
  spec.client = resource;
  spec.mask = XRES_CLIENT_ID_PID_MASK;
  long count = 0;
  XResClientIdValue* values = nullptr;
  if (XResQueryClientIds(display_, 1, &spec, &count, &values) != Success) return std::nullopt;
  std::optional<pid_t> pid;
  for (long i = 0; i < count && !pid; ++i) {
    if (values[i].spec.mask != XRES_CLIENT_ID_PID_MASK) continue;
    const pid_t found = XResGetClientPid(&values[i]);
    if (found > 0) pid = found;
  }
  XResClientIdsDestroy(count, values);
  return pid;
}

}  // namespace xclient
