// The task list on a test X server, with a window manager (openbox) and
// without one.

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

// One server per case (with and without a window manager), shared by the
// tests of that case.
class SwitchListTest : public ::testing::TestWithParam<bool> {
 protected:
  static XServer& server(bool managed) {
    auto& slot = servers()[managed];
    if (!slot) {
      slot = std::make_unique<XServer>();
      if (managed) slot->startWindowManager();
    }
    return *slot;
  }
  static void TearDownTestSuite() { servers().clear(); }

  void SetUp() override { display_ = std::make_unique<DisplayVariable>(server(GetParam()).name().c_str()); }
  void TearDown() override { display_.reset(); }

  bool managed() const { return GetParam(); }
  XServer& x() { return server(GetParam()); }
  // The window that has been brought to the foreground: the active window
  // with a window manager, the focus window without.
  unsigned long foreground() { return managed() ? x().activeWindow() : x().focusWindow(); }

 private:
  static std::map<bool, std::unique_ptr<XServer>>& servers() {
    static std::map<bool, std::unique_ptr<XServer>> all;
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
  // No id; an id too wide for the task list; an id of no process.
  ASSERT_EQ(::getsid(65535), -1) << "a process with id 65535 exists";
  XServer::Window noPid = x().openWindow("no pid", {"--no-pid"});
  XServer::Window widePid = x().openWindow("wide pid", {"--pid", "70000"});
  XServer::Window goneProcess = x().openWindow("gone", {"--pid", "65535"});
  XServer::Window reference = x().openWindow("reference");
  ASSERT_TRUE(eventually([&] { return listed(reference.id); }));
  // A window manager lists the other windows no later than the reference,
  // which opened last.
  for (unsigned long window : {noPid.id, widePid.id, goneProcess.id}) EXPECT_FALSE(listed(window)) << window;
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
  XServer::Window noPid = x().openWindow("not an entry", {"--no-pid"});
  ASSERT_TRUE(eventually([&] { return listed(window.id); }));
  ASSERT_EQ(WinSwitchToProgram(static_cast<ULONG>(window.id)), NO_ERROR);
  ASSERT_TRUE(eventually([&] { return foreground() == window.id; }));

  for (unsigned long handle : {noPid.id, 0ul, 0x0FFFFFFFul, static_cast<unsigned long>(DefaultRootWindow(x().display()))})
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

INSTANTIATE_TEST_SUITE_P(WindowManager, SwitchListTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Openbox" : "NoWindowManager";
                         });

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
