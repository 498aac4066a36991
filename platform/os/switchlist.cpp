// The task list on X11. A display connection is opened for each call and
// closed when it returns; while the call runs, X errors on it are ignored,
// since windows may vanish between being listed and being asked about, and a
// request about a vanished window then fails on its own.

#include "platform/os/switchlist.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/xproperty.h"

namespace {

constexpr ULONG kHighestPid = 65535;
// WinSwitchToProgram's answer for a handle that is not an entry of the
// current task list.
constexpr ULONG kInvalidSwitchHandle = ERROR_INVALID_PARAMETER;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

// Ignores the X errors of one display while it lives and hands errors of any
// other display to the handler that was installed before. On leaving it waits
// for the server to answer every request made, so that no error of this call
// arrives after the previous handler is back.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : display_(display) {
    trapped_ = display;
    previous_ = XSetErrorHandler(&ErrorTrap::handle);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
    trapped_ = nullptr;
    previous_ = nullptr;
  }

 private:
  static int handle(Display* display, XErrorEvent* error) {
    if (display != trapped_ && previous_ != nullptr) return previous_(display, error);
    return 0;
  }
  // The program has one thread, and a trap lives only within one call.
  static inline Display* trapped_ = nullptr;
  static inline XErrorHandler previous_ = nullptr;
  Display* display_;
};

struct Atoms {
  Atom clientList, wmPid, wmName, utf8String, activeWindow;
  explicit Atoms(Display* display)
      : clientList(XInternAtom(display, "_NET_CLIENT_LIST", False)),
        wmPid(XInternAtom(display, "_NET_WM_PID", False)),
        wmName(XInternAtom(display, "_NET_WM_NAME", False)),
        utf8String(XInternAtom(display, "UTF8_STRING", False)),
        activeWindow(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)) {}
};

std::string latin1ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The window's title in UTF-8: _NET_WM_NAME, else WM_NAME.
std::string windowTitle(Display* display, Window window, const Atoms& atoms) {
  if (auto title = xproperty::readText(display, window, atoms.wmName, atoms.utf8String)) return *title;
  if (auto title = xproperty::readText(display, window, XA_WM_NAME, XA_STRING)) return latin1ToUtf8(*title);
  return {};
}

// Copies `title` into a field of kSwTitleSize bytes: cut at a character
// boundary and zero-terminated.
void copyTitle(const std::string& title, char (&field)[kSwTitleSize]) {
  std::size_t length = std::min<std::size_t>(title.find('\0'), title.size());
  if (length > kSwTitleSize - 1) {
    length = kSwTitleSize - 1;
    // Step back over continuation bytes so that no character is cut in two.
    while (length > 0 && (static_cast<unsigned char>(title[length]) & 0xC0) == 0x80) --length;
  }
  std::memset(field, 0, kSwTitleSize);
  std::memcpy(field, title.data(), length);
}

std::string hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::vector<SWENTRY> currentEntries(Display* display) {
  const Atoms atoms(display);
  const Window root = DefaultRootWindow(display);
  const bool managed = xproperty::windowManagerCheckWindow(display) != None;

  // With a window manager its client list names the program windows, in the
  // order they were mapped; without one (or when it keeps no list) the
  // top-level windows are the root's children, bottom to top.
  std::vector<unsigned long> candidates;
  if (managed) candidates = xproperty::readCardinals(display, root, atoms.clientList, XA_WINDOW);
  const bool fromClientList = !candidates.empty();
  if (!fromClientList) {
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0) {
      std::unique_ptr<Window, xproperty::XFreer> held(children);
      if (children != nullptr) candidates.assign(children, children + count);
    }
  }

  const std::string thisHost = hostName();
  std::vector<SWENTRY> entries;
  for (unsigned long window : candidates) {
    // A handle is 32 bits wide; a window id that does not fit is left out
    // rather than cut.
    if (window == None || window > 0xFFFFFFFFul) continue;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) continue;
    const bool viewable = attributes.map_state == IsViewable;
    // Among the root's children only the mapped, managed-style windows
    // count; menus and tool tips set override-redirect.
    if (!fromClientList && (!viewable || attributes.override_redirect)) continue;

    std::vector<unsigned long> pid = xproperty::readCardinals(display, window, atoms.wmPid, XA_CARDINAL);
    if (pid.size() != 1 || pid[0] == 0 || pid[0] > kHighestPid) continue;
    // A process id names a process of the machine the client runs on.
    if (auto machine = xproperty::readText(display, window, XA_WM_CLIENT_MACHINE, XA_STRING)) {
      if (machine->c_str() != thisHost) continue;
    }
    const pid_t session = getsid(static_cast<pid_t>(pid[0]));
    if (session < 0) continue;  // The process is gone.

    SWENTRY entry{};
    entry.hswitch = static_cast<ULONG>(window);
    entry.swctl.hwnd = static_cast<ULONG>(window);
    entry.swctl.idProcess = static_cast<ULONG>(pid[0]);
    entry.swctl.idSession = static_cast<ULONG>(session);
    entry.swctl.uchVisibility = viewable ? SWL_VISIBLE : SWL_INVISIBLE;
    entry.swctl.fbJump = SWL_JUMPABLE;
    copyTitle(windowTitle(display, window, atoms), entry.swctl.szSwtitle);
    entry.swctl.bProgType = PROG_PM;
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace

ULONG WinQuerySwitchList(ULONG, void* buffer, ULONG size) {
  std::vector<SWENTRY> entries;
  if (DisplayConnection display{XOpenDisplay(nullptr)}) {
    ErrorTrap trap(display.get());
    entries = currentEntries(display.get());
  }
  const auto total = static_cast<ULONG>(std::min<std::size_t>(entries.size(), 0xFFFFFFFFu));
  if (buffer == nullptr) return total;
  if (size < kSwBlockEntries) return 0;

  const ULONG filled = std::min(total, (size - kSwBlockEntries) / kSwEntrySize);
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::memcpy(bytes + kSwBlockCount, &filled, sizeof filled);
  for (ULONG i = 0; i < filled; ++i) std::memcpy(bytes + kSwBlockEntries + i * kSwEntrySize, &entries[i], kSwEntrySize);
  return filled;
}

ULONG WinSwitchToProgram(ULONG hswitch) {
  DisplayConnection display{XOpenDisplay(nullptr)};
  if (!display) return kInvalidSwitchHandle;
  ErrorTrap trap(display.get());
  std::vector<SWENTRY> entries = currentEntries(display.get());
  const bool listed =
      std::any_of(entries.begin(), entries.end(), [&](const SWENTRY& entry) { return entry.hswitch == hswitch; });
  if (!listed) return kInvalidSwitchHandle;

  const Window window = hswitch;
  const Atoms atoms(display.get());
  const Window root = DefaultRootWindow(display.get());
  if (xproperty::windowManagerCheckWindow(display.get()) != None) {
    // The request of a pager or task list (source indication 2), which
    // window managers grant without weighing focus stealing.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atoms.activeWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = None;
    XSendEvent(display.get(), root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    XRaiseWindow(display.get(), window);
    XSetInputFocus(display.get(), window, RevertToPointerRoot, CurrentTime);
  }
  return NO_ERROR;
}
