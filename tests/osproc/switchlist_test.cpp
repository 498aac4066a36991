// The task list on a test X server: without a window manager, with openbox
// and fluxbox (EWMH lists and desktops) and with twm (ICCCM frames alone).

#include "platform/os/switchlist.h"

#include <X11/Xatom.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "xserver.h"
// After GoogleTest: Xlib defines names that it uses.
#include "platform/os/usertime.h"

using namespace std::chrono_literals;
using osproctest::eventually;
using osproctest::XServer;

namespace {

// The task list read as the program reads it: count, then fill.
std::vector<SWENTRY> taskList() {
  const ULONG count = WinQuerySwitchList(0, nullptr, 0);
  std::vector<unsigned char> block(count * kSwEntrySize + kSwBlockEntries);
  const ULONG filled = WinQuerySwitchList(0, block.data(), static_cast<ULONG>(block.size()));
  std::vector<SWENTRY> entries(filled);
  for (ULONG i = 0; i < filled; ++i)
    std::memcpy(&entries[i], block.data() + kSwBlockEntries + i * kSwEntrySize, kSwEntrySize);
  return entries;
}

std::optional<SWENTRY> entryOf(unsigned long window) {
  for (const SWENTRY& entry : taskList())
    if (entry.hswitch == window) return entry;
  return std::nullopt;
}

bool listed(unsigned long window) { return entryOf(window).has_value(); }

bool listedAs(unsigned long window, ULONG visibility) {
  std::optional<SWENTRY> entry = entryOf(window);
  return entry && entry->swctl.uchVisibility == visibility;
}

// Points DISPLAY at a server while it lives and restores it afterwards.
class DisplayVariable {
 public:
  explicit DisplayVariable(const char* value) {
    if (const char* old = std::getenv("DISPLAY")) saved_ = old;
    if (value != nullptr)
      ::setenv("DISPLAY", value, 1);
    else
      ::unsetenv("DISPLAY");
  }
  ~DisplayVariable() {
    if (saved_)
      ::setenv("DISPLAY", saved_->c_str(), 1);
    else
      ::unsetenv("DISPLAY");
  }

 private:
  std::optional<std::string> saved_;
};

enum class Manager { none, openbox, fluxbox, twm };

// One server per window manager, shared by the tests of that manager.
class SwitchListTest : public ::testing::TestWithParam<Manager> {
 protected:
  static XServer& server(Manager manager) {
    auto& slot = servers()[manager];
    if (!slot) {
      slot = std::make_unique<XServer>();
      switch (manager) {
        case Manager::none: break;
        case Manager::openbox: slot->startWindowManager(XServer::Manager::openbox); break;
        case Manager::fluxbox: slot->startWindowManager(XServer::Manager::fluxbox); break;
        case Manager::twm: slot->startWindowManager(XServer::Manager::twm); break;
      }
    }
    return *slot;
  }
  static void TearDownTestSuite() { servers().clear(); }

  void SetUp() override { display_ = std::make_unique<DisplayVariable>(server(GetParam()).name().c_str()); }
  void TearDown() override { display_.reset(); }

  bool managed() const { return GetParam() != Manager::none; }
  // Whether the window manager keeps EWMH's lists and takes its requests.
  bool ewmh() const { return GetParam() == Manager::openbox || GetParam() == Manager::fluxbox; }
  XServer& x() { return server(GetParam()); }
  // The window that has been brought to the foreground: the active window
  // with an EWMH window manager; else the focus window, when the window or
  // the frame that holds it stands above every other window.
  unsigned long foreground() {
    if (ewmh()) return x().activeWindow();
    const unsigned long focus = x().focusWindow();
    return topLevelOf(focus) == topmost() ? focus : 0;
  }

 private:
  static std::vector<unsigned long> childrenOf(Display* display, unsigned long window, unsigned long* parent) {
    Window root = None, up = None;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> result;
    if (XQueryTree(display, window, &root, &up, &children, &count) != 0 && children != nullptr) {
      result.assign(children, children + count);
      XFree(children);
    }
    if (parent != nullptr) *parent = up;
    return result;
  }
  // The child of the root that holds the window.
  unsigned long topLevelOf(unsigned long window) {
    Display* display = x().display();
    const unsigned long root = DefaultRootWindow(display);
    for (int depth = 0; window != None && window != root && depth < 16; ++depth) {
      unsigned long parent = None;
      childrenOf(display, window, &parent);
      if (parent == root) return window;
      window = parent;
    }
    return None;
  }
  // The highest mapped child of the root that is not a menu or tool tip.
  unsigned long topmost() {
    Display* display = x().display();
    std::vector<unsigned long> children = childrenOf(display, DefaultRootWindow(display), nullptr);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, *it, &attributes) != 0 && attributes.map_state == IsViewable &&
          !attributes.override_redirect)
        return *it;
    }
    return None;
  }
  static std::map<Manager, std::unique_ptr<XServer>>& servers() {
    static std::map<Manager, std::unique_ptr<XServer>> all;
    return all;
  }
  std::unique_ptr<DisplayVariable> display_;
};

TEST_P(SwitchListTest, AProgramWindowIsListedWithItsProcessSessionAndTitle) {
  const std::string title = "Kelmsort \xC3\xA4 test window";
  XServer::Window window = x().openWindow(title);
  ASSERT_TRUE(eventually([&] { return listed(window.id); }));

  SWENTRY entry = *entryOf(window.id);
  EXPECT_EQ(entry.swctl.hwnd, window.id);
  EXPECT_EQ(entry.swctl.idProcess, static_cast<ULONG>(window.process.pid()));
  // The window's program runs in a session of its own.
  EXPECT_EQ(entry.swctl.idSession, static_cast<ULONG>(::getsid(window.process.pid())));
  EXPECT_NE(entry.swctl.idSession, static_cast<ULONG>(::getsid(0)));
  EXPECT_STREQ(entry.swctl.szSwtitle, title.c_str());
  EXPECT_EQ(entry.swctl.uchVisibility, SWL_VISIBLE);
}

TEST_P(SwitchListTest, TitlesComeFromWmNameWhenNeededAndAreCutWhole) {
  // 40 two-byte characters: 31 of them fit the 63 bytes before the zero.
  std::string longTitle;
  for (int i = 0; i < 40; ++i) longTitle += "\xC3\xA9";
  XServer::Window cut = x().openWindow(longTitle);
  XServer::Window plain = x().openWindow("plain title", {"--no-net-name"});
  ASSERT_TRUE(eventually([&] { return listed(cut.id) && listed(plain.id); }));

  EXPECT_EQ(std::string(entryOf(cut.id)->swctl.szSwtitle), longTitle.substr(0, 62));
  EXPECT_STREQ(entryOf(plain.id)->swctl.szSwtitle, "plain title");
}

TEST_P(SwitchListTest, WindowsWithoutAUsableProcessIdAreLeftOut) {
  // An id too wide for the task list; an id of no process.
  ASSERT_EQ(::getsid(65535), -1) << "a process with id 65535 exists";
  XServer::Window widePid = x().openWindow("wide pid", {"--pid", "70000"});
  XServer::Window goneProcess = x().openWindow("gone", {"--pid", "65535"});
  XServer::Window reference = x().openWindow("reference");
  ASSERT_TRUE(eventually([&] { return listed(reference.id); }));
  // A window manager lists the other windows no later than the reference,
  // which opened last.
  for (unsigned long window : {widePid.id, goneProcess.id}) EXPECT_FALSE(listed(window)) << window;
}

TEST_P(SwitchListTest, AWindowThatNamesNoProcessIsListedWithTheProcessOfItsClient) {
  // As xlogo and other plain X programs: no _NET_WM_PID; the server knows
  // which local client made the window.
  XServer::Window window = x().openWindow("no pid", {"--no-pid"});
  ASSERT_TRUE(eventually([&] { return listed(window.id); }));
  EXPECT_EQ(entryOf(window.id)->swctl.idProcess, static_cast<ULONG>(window.process.pid()));
  EXPECT_EQ(WinSwitchToProgram(static_cast<ULONG>(window.id)), NO_ERROR);
  EXPECT_TRUE(eventually([&] { return foreground() == window.id; }));
}

TEST_P(SwitchListTest, OnlyTheProgramWindowsBelowTheFramesAreListed) {
  XServer::Window window = x().openWindow("framed");
  ASSERT_TRUE(eventually([&] { return listed(window.id); }));
  // The window manager's own windows (frames, bars) name no program window
  // of the test's: every entry of the test's processes is a window it opened.
  for (const SWENTRY& entry : taskList()) {
    if (entry.swctl.idProcess == static_cast<ULONG>(window.process.pid())) {
      EXPECT_EQ(entry.hswitch, window.id);
    }
  }
}

TEST_P(SwitchListTest, SwitchingBringsTheWindowToTheForeground) {
  XServer::Window first = x().openWindow("first");
  XServer::Window second = x().openWindow("second");
  ASSERT_TRUE(eventually([&] { return listed(first.id) && listed(second.id); }));

  for (unsigned long window : {first.id, second.id, first.id}) {
    EXPECT_EQ(WinSwitchToProgram(static_cast<ULONG>(window)), NO_ERROR);
    EXPECT_TRUE(eventually([&] { return foreground() == window; })) << window;
  }
}

TEST_P(SwitchListTest, AHiddenWindowIsAnEntryOnlyForAWindowManager) {
  XServer::Window window = x().openWindow("hidden");
  ASSERT_TRUE(eventually([&] { return listed(window.id); }));
  Display* display = x().display();
  if (!managed()) {
    // Without a window manager only the windows on the screen count.
    XUnmapWindow(display, window.id);
    XSync(display, False);
    EXPECT_FALSE(listed(window.id));
    return;
  }
  // A minimized window stays in the task list, and switching to it brings it
  // back.
  XIconifyWindow(display, window.id, DefaultScreen(display));
  XSync(display, False);
  ASSERT_TRUE(eventually([&] { return listedAs(window.id, SWL_INVISIBLE); }));
  EXPECT_EQ(WinSwitchToProgram(static_cast<ULONG>(window.id)), NO_ERROR);
  EXPECT_TRUE(eventually([&] { return foreground() == window.id; }));
  EXPECT_TRUE(eventually([&] { return listedAs(window.id, SWL_VISIBLE); }));
}

TEST_P(SwitchListTest, AHandleThatIsNoEntryChangesNothing) {
  XServer::Window window = x().openWindow("front");
  XServer::Window noEntry = x().openWindow("not an entry", {"--pid", "70000"});
  ASSERT_TRUE(eventually([&] { return listed(window.id); }));
  ASSERT_EQ(WinSwitchToProgram(static_cast<ULONG>(window.id)), NO_ERROR);
  ASSERT_TRUE(eventually([&] { return foreground() == window.id; }));

  for (unsigned long handle : {noEntry.id, 0ul, 0x0FFFFFFFul, static_cast<unsigned long>(DefaultRootWindow(x().display()))})
    EXPECT_NE(WinSwitchToProgram(static_cast<ULONG>(handle)), NO_ERROR) << handle;
  // Give a window manager time to act on a request that should not exist.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(foreground(), window.id);
}

TEST_P(SwitchListTest, TheBlockIsFilledWithinItsSize) {
  XServer::Window first = x().openWindow("one");
  XServer::Window second = x().openWindow("two");
  ASSERT_TRUE(eventually([&] { return listed(first.id) && listed(second.id); }));
  const ULONG total = WinQuerySwitchList(0, nullptr, 0);
  ASSERT_GE(total, 2u);

  struct Case {
    ULONG size;
    ULONG filled;
  };
  const Case cases[] = {{0, 0}, {3, 0}, {4, 0}, {103, 0}, {104, 1}, {203, 1}, {204, 2},
                        {4 + total * kSwEntrySize + 50, total}};
  for (const Case& c : cases) {
    std::vector<unsigned char> block(c.size + 256, 0xAB);
    EXPECT_EQ(WinQuerySwitchList(0, block.data(), c.size), c.filled) << c.size;
    if (c.size >= 4) {
      ULONG count = 0;
      std::memcpy(&count, block.data(), sizeof count);
      EXPECT_EQ(count, c.filled) << c.size;
    }
    // Nothing is written past the entries filled, let alone past the size.
    const std::size_t used = c.size >= 4 ? kSwBlockEntries + c.filled * kSwEntrySize : 0;
    for (std::size_t i = used; i < block.size(); ++i) {
      if (block[i] != 0xAB) {
        ADD_FAILURE() << "byte " << i << " written with size " << c.size;
        break;
      }
    }
  }
}

// The window managers that keep desktops.
using DesktopSwitchListTest = SwitchListTest;

TEST_P(DesktopSwitchListTest, SwitchingToAWindowOnAnotherDesktopShowsThatDesktop) {
  Display* display = x().display();
  const Window root = DefaultRootWindow(display);
  XServer::Window window = x().openWindow("elsewhere");
  ASSERT_TRUE(eventually([&] { return listed(window.id); }));
  auto cardinal = [&](Window of, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(display, of, XInternAtom(display, name, False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success && data != nullptr) {
      if (count == 1) value = *reinterpret_cast<long*>(data);
      XFree(data);
    }
    return value;
  };
  auto request = [&](Window of, const char* name, long value) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = of;
    event.xclient.message_type = XInternAtom(display, name, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = value;
    event.xclient.data.l[1] = 2;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
  };
  // The window goes to the second desktop while the user stays on the first.
  request(window.id, "_NET_WM_DESKTOP", 1);
  ASSERT_TRUE(eventually([&] { return cardinal(window.id, "_NET_WM_DESKTOP") == 1; }));
  ASSERT_EQ(cardinal(root, "_NET_CURRENT_DESKTOP"), 0);

  EXPECT_EQ(WinSwitchToProgram(static_cast<ULONG>(window.id)), NO_ERROR);
  EXPECT_TRUE(eventually([&] { return cardinal(root, "_NET_CURRENT_DESKTOP") == 1; }));
  EXPECT_TRUE(eventually([&] { return foreground() == window.id; }));
  request(root, "_NET_CURRENT_DESKTOP", 0);
  eventually([&] { return cardinal(root, "_NET_CURRENT_DESKTOP") == 0; });
}

std::string managerName(const ::testing::TestParamInfo<Manager>& info) {
  switch (info.param) {
    case Manager::openbox: return "Openbox";
    case Manager::fluxbox: return "Fluxbox";
    case Manager::twm: return "Twm";
    default: return "NoWindowManager";
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, SwitchListTest,
                         ::testing::Values(Manager::none, Manager::openbox, Manager::fluxbox, Manager::twm),
                         managerName);
INSTANTIATE_TEST_SUITE_P(WindowManager, DesktopSwitchListTest, ::testing::Values(Manager::openbox, Manager::fluxbox),
                         managerName);

// What a window manager receives for a switch: the desktop first, then the
// activation, as a task list's requests (source 2), stamped with the user's
// last input time, or with the server's time before any input was noted. The
// test's own connection stands in for the window manager.
TEST(SwitchListRequests, TheDesktopThenTheWindowAreAskedForWithTheUserTime) {
  XServer x;
  DisplayVariable variable(x.name().c_str());
  Display* display = x.display();
  const Window root = DefaultRootWindow(display);
  XServer::Window real = x.openWindow("on desktop 2");

  const Window check = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom checkAtom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  XChangeProperty(display, check, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(display, root, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&real.id), 1);
  const long current = 0, onTwo = 2;
  XChangeProperty(display, root, XInternAtom(display, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&current), 1);
  XChangeProperty(display, real.id, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&onTwo), 1);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  auto nextMessage = [&]() -> std::optional<XClientMessageEvent> {
    bool arrived = eventually([&] { return XPending(display) > 0; }, 2000ms);
    while (arrived) {
      XEvent event{};
      XNextEvent(display, &event);
      if (event.type == ClientMessage) return event.xclient;
      arrived = XPending(display) > 0;
    }
    return std::nullopt;
  };
  auto expectSwitch = [&](auto checkTime) {
    ASSERT_EQ(WinSwitchToProgram(static_cast<ULONG>(real.id)), NO_ERROR);
    std::optional<XClientMessageEvent> desktop = nextMessage();
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->message_type, XInternAtom(display, "_NET_CURRENT_DESKTOP", False));
    EXPECT_EQ(desktop->data.l[0], 2);
    checkTime(static_cast<Time>(desktop->data.l[1]));
    std::optional<XClientMessageEvent> activate = nextMessage();
    ASSERT_TRUE(activate);
    EXPECT_EQ(activate->message_type, XInternAtom(display, "_NET_ACTIVE_WINDOW", False));
    EXPECT_EQ(activate->window, real.id);
    EXPECT_EQ(activate->data.l[0], 2);
    EXPECT_EQ(activate->data.l[1], desktop->data.l[1]);
  };

  // No input noted yet: the server's time at the request.
  const Time before = usertime::serverTime(display);
  expectSwitch([&](Time time) {
    EXPECT_GE(time, before);
    EXPECT_LE(time, usertime::serverTime(display));
  });
  // After a key or button event: the time of that event.
  usertime::noteInputEvent(before - 5);
  expectSwitch([&](Time time) { EXPECT_EQ(time, before - 5); });
}

// A window manager whose client list names a window that is already gone,
// as happens when a window closes while the list is read.
TEST(SwitchListVanishingWindow, AGoneWindowIsSkippedWithoutEndingTheProgram) {
  XServer x;
  DisplayVariable variable(x.name().c_str());
  Display* display = x.display();
  const Window root = DefaultRootWindow(display);
  XServer::Window real = x.openWindow("still here");

  const Window check = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  const Window gone = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display, gone);
  const Atom checkAtom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  XChangeProperty(display, check, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(display, root, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  const unsigned long clients[] = {gone, real.id};
  XChangeProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(clients), 2);
  XSync(display, False);

  std::vector<SWENTRY> entries = taskList();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].hswitch, real.id);
  EXPECT_NE(WinSwitchToProgram(static_cast<ULONG>(gone)), NO_ERROR);
}

TEST(SwitchListWithoutDisplay, ThereAreNoEntries) {
  DisplayVariable variable(nullptr);
  EXPECT_EQ(WinQuerySwitchList(0, nullptr, 0), 0u);
  std::vector<unsigned char> block(kSwBlockEntries + kSwEntrySize, 0xAB);
  EXPECT_EQ(WinQuerySwitchList(0, block.data(), static_cast<ULONG>(block.size())), 0u);
  ULONG count = 0xFFFFFFFF;
  std::memcpy(&count, block.data(), sizeof count);
  EXPECT_EQ(count, 0u);
  EXPECT_NE(WinSwitchToProgram(1), NO_ERROR);
}

}  // namespace
