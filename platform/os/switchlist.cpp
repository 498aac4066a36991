// The task list on X11. A display connection is opened for each call and
// closed when it returns; while the call runs, X errors on it are ignored,
// since windows may vanish between being listed and being asked about, and a
// request about a vanished window then fails on its own.

#include "platform/os/switchlist.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/usertime.h"
#include "platform/os/xclient.h"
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
  Atom clientList, wmPid, wmName, utf8String, activeWindow, wmDesktop, currentDesktop;
  explicit Atoms(Display* display)
      : clientList(XInternAtom(display, "_NET_CLIENT_LIST", False)),
        wmPid(XInternAtom(display, "_NET_WM_PID", False)),
        wmName(XInternAtom(display, "_NET_WM_NAME", False)),
        utf8String(XInternAtom(display, "UTF8_STRING", False)),
        activeWindow(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
        wmDesktop(XInternAtom(display, "_NET_WM_DESKTOP", False)),
        currentDesktop(XInternAtom(display, "_NET_CURRENT_DESKTOP", False)) {}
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

// One entry of the task list, with what switching to it needs besides.
struct Candidate {
  SWENTRY entry;
  // The child of the root that holds the window: the window manager's frame
  // below which the window stands, or the window itself.
  Window topLevel;
  bool iconic;
};

// The windows that may be entries, with their top-level windows and whether
// they are iconic.
struct Found {
  Window window;
  Window topLevel;
  bool viewable;
  bool iconic;
};

std::vector<Found> programWindows(Display* display, const Atoms& atoms) {
  const Window root = DefaultRootWindow(display);
  std::vector<Found> found;
  // With a window manager its client list names the program windows, in the
  // order they were mapped, whether shown or minimized.
  if (xproperty::windowManagerCheckWindow(display) != None) {
    for (unsigned long window : xproperty::readCardinals(display, root, atoms.clientList, XA_WINDOW)) {
      XWindowAttributes attributes{};
      if (window == None || XGetWindowAttributes(display, window, &attributes) == 0) continue;
      found.push_back({window, window, attributes.map_state == IsViewable, false});
    }
    if (!found.empty()) return found;
  }
  // Otherwise the top-level windows are the root's children, bottom to top.
  // Where a window manager without a client list runs, they are its frames,
  // and the program windows stand below them, marked by the WM_STATE that the
  // manager gives every window it manages; where none runs, they are the
  // program windows themselves. Menus and tool tips set override-redirect.
  for (const Window topLevel : xproperty::childrenOf(display, root)) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, topLevel, &attributes) == 0 || attributes.override_redirect) continue;
    const Window client = xclient::clientWindowOf(display, topLevel);
    if (client == None) {
      // A window that no manager frames counts while it is on the screen.
      if (attributes.map_state == IsViewable) found.push_back({topLevel, topLevel, true, false});
      continue;
    }
    const std::optional<long> state = xclient::wmState(display, client);
    XWindowAttributes clientAttributes{};
    if (XGetWindowAttributes(display, client, &clientAttributes) == 0) continue;
    const bool viewable = clientAttributes.map_state == IsViewable;
    if (state == IconicState)
      found.push_back({client, topLevel, viewable, true});
    else if (state == NormalState && viewable)
      found.push_back({client, topLevel, true, false});
  }
  return found;
}

std::vector<Candidate> currentEntries(Display* display) {
  const Atoms atoms(display);
  const xclient::ClientPids clientPids(display);
  const std::string thisHost = hostName();
  std::vector<Candidate> entries;
  for (const Found& found : programWindows(display, atoms)) {
    // A handle is 32 bits wide; a window id that does not fit is left out
    // rather than cut.
    if (found.window > 0xFFFFFFFFul) continue;
    // A process id names a process of the machine the client runs on.
    if (auto machine = xproperty::readText(display, found.window, XA_WM_CLIENT_MACHINE, XA_STRING)) {
      if (machine->c_str() != thisHost) continue;
    }
    // The process that the window names; for a program that names none, the
    // local client that made the window, as the server knows it.
    std::vector<unsigned long> named = xproperty::readCardinals(display, found.window, atoms.wmPid, XA_CARDINAL);
    unsigned long pid = 0;
    if (!named.empty()) {
      if (named.size() == 1) pid = named[0];
    } else if (std::optional<pid_t> client = clientPids.pidOf(found.window)) {
      pid = static_cast<unsigned long>(*client);
    }
    if (pid == 0 || pid > kHighestPid) continue;
    const pid_t session = getsid(static_cast<pid_t>(pid));
    if (session < 0) continue;  // The process is gone.

    Candidate candidate{};
    SWENTRY& entry = candidate.entry;
    entry.hswitch = static_cast<ULONG>(found.window);
    entry.swctl.hwnd = static_cast<ULONG>(found.window);
    entry.swctl.idProcess = static_cast<ULONG>(pid);
    entry.swctl.idSession = static_cast<ULONG>(session);
    entry.swctl.uchVisibility = found.viewable ? SWL_VISIBLE : SWL_INVISIBLE;
    entry.swctl.fbJump = SWL_JUMPABLE;
    copyTitle(windowTitle(display, found.window, atoms), entry.swctl.szSwtitle);
    entry.swctl.bProgType = PROG_PM;
    candidate.topLevel = found.topLevel;
    candidate.iconic = found.iconic;
    entries.push_back(candidate);
  }
  return entries;
}

// Asks a window manager that keeps desktops to show the window's desktop,
// then to activate the window, both stamped with the time of the user's last
// input: the request of a pager or task list (source indication 2), which
// window managers grant as the user's own.
void activate(Display* display, Window window, const Atoms& atoms) {
  const Window root = DefaultRootWindow(display);
  const Time time = usertime::lastUserTime(display);
  std::vector<unsigned long> desktop = xproperty::readCardinals(display, window, atoms.wmDesktop, XA_CARDINAL);
  std::vector<unsigned long> current = xproperty::readCardinals(display, root, atoms.currentDesktop, XA_CARDINAL);
  // 0xFFFFFFFF: the window shows on every desktop.
  if (desktop.size() == 1 && desktop[0] != 0xFFFFFFFFul && current.size() == 1 && desktop[0] != current[0])
    xproperty::sendToRoot(display, root, atoms.currentDesktop,
                          {static_cast<long>(desktop[0]), static_cast<long>(time), 0, 0, 0});
  xproperty::sendToRoot(display, window, atoms.activeWindow, {2, static_cast<long>(time), None, 0, 0});
}

// Without a window manager that takes requests: an iconic window is mapped
// again (ICCCM's way to ask a manager for its normal state), its top-level
// window raised, and the window given the input focus once it shows.
void raiseAndFocus(Display* display, const Candidate& candidate) {
  const Window window = candidate.entry.hswitch;
  if (candidate.iconic) XMapWindow(display, window);
  XRaiseWindow(display, candidate.topLevel);
  bool viewable = false;
  for (int attempt = 0; attempt < 100 && !viewable; ++attempt) {
    XWindowAttributes attributes{};
    viewable = XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    if (!viewable) {
      struct timespec pause{0, 10'000'000};
      nanosleep(&pause, nullptr);
    }
  }
  // The server's current time: a focus change stamped earlier than the last
  // one would be ignored.
  if (viewable) XSetInputFocus(display, window, RevertToPointerRoot, usertime::serverTime(display));
}

}  // namespace

ULONG WinQuerySwitchList(ULONG, void* buffer, ULONG size) {
  std::vector<Candidate> entries;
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
  for (ULONG i = 0; i < filled; ++i) std::memcpy(bytes + kSwBlockEntries + i * kSwEntrySize, &entries[i].entry, kSwEntrySize);
  return filled;
}

ULONG WinSwitchToProgram(ULONG hswitch) {
  DisplayConnection display{XOpenDisplay(nullptr)};
  if (!display) return kInvalidSwitchHandle;
  ErrorTrap trap(display.get());
  const std::vector<Candidate> entries = currentEntries(display.get());
  const auto listed = std::find_if(entries.begin(), entries.end(),
                                   [&](const Candidate& candidate) { return candidate.entry.hswitch == hswitch; });
  if (listed == entries.end()) return kInvalidSwitchHandle;

  if (xproperty::windowManagerCheckWindow(display.get()) != None)
    activate(display.get(), hswitch, Atoms(display.get()));
  else
    raiseAndFocus(display.get(), *listed);
  return NO_ERROR;
}
