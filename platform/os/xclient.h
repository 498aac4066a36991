#pragma once
// Who a top-level window belongs to, for the task list: the client window
// that a window manager framed (ICCCM: the window below the frame that
// carries WM_STATE), and the process of the local client that made a window
// (the X-Resource extension's client ids), for programs that do not name
// their process in _NET_WM_PID.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>

namespace xclient {

// The client window of a child of the root: the child itself when it
// carries WM_STATE, else the first window below it that does (searched
// breadth first, as a window manager's frame holds its client a level or two
// down). None when neither the child nor any window below it carries it.
Window clientWindowOf(Display* display, Window topLevel);

// Whether the window carries WM_STATE, and the state it names
// (WithdrawnState, NormalState or IconicState).
std::optional<long> wmState(Display* display, Window window);

// Tells the process ids of local clients through the X-Resource extension.
// It answers only when the server knows the ids of this host's processes as
// this process sees them: the id that the server gives for this very
// connection must be this process's own id (a server on another machine, or
// one in another pid namespace, answers with ids that mean nothing here).
// The check is made when a window first needs it, so that a task list whose
// windows all name their process never asks the extension.
class ClientPids {
 public:
  explicit ClientPids(Display* display);

  // The process id of the client that created the window; nothing when the
  // extension or the check above fails, or the client's id is not known
  // (a client connected over the network).
  std::optional<pid_t> pidOf(Window window) const;

 private:
  bool usable() const;
  std::optional<pid_t> query(XID resource) const;

  Display* display_;
  // Whether the server's answers can be taken, once it was asked.
  mutable std::optional<bool> usable_;
};

}  // namespace xclient
