// DosKillProcess ends exactly the process of the last reading that it is
// given, and nothing for any id it must refuse.

#include "platform/os/doskill.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "childprocess.h"
#include "platform/os/lastreading.h"
#include "platform/os/sysstate.h"

using namespace std::chrono_literals;
using osproctest::Child;
using osproctest::startIdleChild;
using osproctest::startProgram;
using osproctest::startTimeOf;

namespace {

// Fields 4 (parent id) and 9 (flags) of /proc/PID/stat, if it can be read.
std::optional<std::pair<long long, unsigned long long>> parentAndFlagsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  std::string state;
  long long parent = 0, group = 0, session = 0, tty = 0, terminalGroup = 0;
  unsigned long long flags = 0;
  if (!(fields >> state >> parent >> group >> session >> tty >> terminalGroup >> flags)) return std::nullopt;
  return std::make_pair(parent, flags);
}

std::vector<pid_t> processIds() {
  std::vector<pid_t> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) ids.push_back(std::stoi(name));
  }
  return ids;
}

bool alive(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

class DosKillProcessTest : public ::testing::Test {
 protected:
  void TearDown() override { lastreading::forget(); }

  // Remembers the children as a host reading would: with their start times.
  static void rememberAsRead(std::initializer_list<const Child*> children) {
    std::unordered_map<int, lastreading::StartTime> seen;
    for (const Child* child : children) seen[child->pid()] = startTimeOf(child->pid());
    lastreading::remember(std::move(seen));
  }

  // A child ended by SIGTERM now had not been sent SIGKILL before: the first
  // fatal signal is the one that ends it.
  static void expectNotSignalled(Child& child) {
    ASSERT_TRUE(child.running());
    EXPECT_EQ(child.endWith(SIGTERM), SIGTERM);
  }
};

TEST_F(DosKillProcessTest, EndsExactlyTheProcessAndNotItsSibling) {
  Child target = startIdleChild();
  Child sibling = startIdleChild();
  rememberAsRead({&target, &sibling});

  EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(target.pid())), NO_ERROR);
  std::optional<int> status = target.waitFor(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGKILL);
  expectNotSignalled(sibling);
}

TEST_F(DosKillProcessTest, RefusesIdsOutsideTheRangeEvenWhenRemembered) {
  // Each id is remembered, so that only the range check can refuse it; 0 and
  // 0xFFFFFFFF would otherwise address a process group or every process.
  Child bystander = startIdleChild();
  const std::vector<ULONG> ids = {0, 0xFFFFFFFF, 65536, 0x80000000};
  std::unordered_map<int, lastreading::StartTime> seen{{bystander.pid(), startTimeOf(bystander.pid())}};
  for (ULONG id : ids) seen[static_cast<int>(id)] = 1;
  lastreading::remember(seen);

  for (ULONG id : ids) EXPECT_EQ(DosKillProcess(DKP_PROCESS, id), ERROR_INVALID_PROCID) << id;
  expectNotSignalled(bystander);
}

TEST_F(DosKillProcessTest, RefusesAProcessThatWasNotInTheLastReading) {
  Child seenChild = startIdleChild();
  Child unseen = startIdleChild();
  rememberAsRead({&seenChild});

  EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(unseen.pid())), ERROR_INVALID_PROCID);
  expectNotSignalled(unseen);
  expectNotSignalled(seenChild);
}

TEST_F(DosKillProcessTest, RefusesAProcessThatReusedTheIdOfOneInTheReading) {
  // The reading saw another process under this id: its start time differs.
  Child child = startIdleChild();
  lastreading::remember({{child.pid(), startTimeOf(child.pid()) + 1}});

  EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(child.pid())), ERROR_INVALID_PROCID);
  expectNotSignalled(child);
}

TEST_F(DosKillProcessTest, RefusesAProcessThatHasBeenReaped) {
  Child child = startIdleChild();
  const pid_t pid = child.pid();
  rememberAsRead({&child});
  child.endWith(SIGTERM);

  EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(pid)), ERROR_INVALID_PROCID);
}

TEST_F(DosKillProcessTest, RefusesEveryActionButTheSingleProcess) {
  Child child = startIdleChild();
  rememberAsRead({&child});

  for (ULONG action : {DKP_PROCESSTREE, ULONG{2}, ULONG{0xFFFFFFFF}})
    EXPECT_EQ(DosKillProcess(action, static_cast<ULONG>(child.pid())), ERROR_INVALID_PARAMETER) << action;
  expectNotSignalled(child);
}

TEST_F(DosKillProcessTest, ATestReadingLeavesNothingToKill) {
  // A reading from a test source names no host process, so a process
  // remembered from an earlier host reading can no longer be ended.
  Child child = startIdleChild();
  rememberAsRead({&child});
  setSysStateSource([](void*, ULONG) { return APIRET{0}; });
  std::vector<unsigned char> buffer(64000);
  DosQuerySysState(sysstate::kFullMask, 0, 0, 0, buffer.data(), static_cast<ULONG>(buffer.size()));
  setSysStateSource({});

  EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(child.pid())), ERROR_INVALID_PROCID);
  expectNotSignalled(child);
}

TEST_F(DosKillProcessTest, AHostReadingMakesItsProcessesKillableAndNoLaterOne) {
  Child seenChild = startIdleChild();
  // The buffer grows until the reading fits, as the program's does.
  std::vector<unsigned char> buffer(64000);
  APIRET rc = ERROR_BUFFER_OVERFLOW;
  while (rc == ERROR_BUFFER_OVERFLOW && buffer.size() <= (64u << 20)) {
    rc = DosQuerySysState(sysstate::kFullMask, 0, 0, 0, buffer.data(), static_cast<ULONG>(buffer.size()));
    if (rc == ERROR_BUFFER_OVERFLOW) buffer.assign(buffer.size() * 2, 0);
  }
  ASSERT_EQ(rc, NO_ERROR);
  Child laterChild = startIdleChild();

  EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(laterChild.pid())), ERROR_INVALID_PROCID);
  EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(seenChild.pid())), NO_ERROR);
  std::optional<int> status = seenChild.waitFor(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(WTERMSIG(*status), SIGKILL);
  expectNotSignalled(laterChild);
}

// Processes that SIGKILL does not end as one process: the kernel drops it
// for a kernel thread and for the first process of the caller's own pid
// namespace, and from outside a namespace it ends every process in it.
TEST_F(DosKillProcessTest, RefusesAKernelThreadWithoutSignallingIt) {
  pid_t thread = 0;
  for (pid_t pid : processIds()) {
    auto facts = parentAndFlagsOf(pid);
    if (facts && (facts->second & 0x00200000u) != 0) {
      thread = pid;
      break;
    }
  }
  if (thread == 0) GTEST_SKIP() << "no kernel thread is visible here";
  lastreading::remember({{thread, startTimeOf(thread)}});

  EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(thread)), ERROR_ACCESS_DENIED);
}

TEST_F(DosKillProcessTest, RefusesTheFirstProcessOfAPidNamespaceAndLeavesItRunning) {
  // As root a pid namespace alone; otherwise inside a user namespace of its
  // own, where the host allows one.
  const std::vector<std::string> tail = {"--pid", "--fork", "--kill-child", "sleep", "1000"};
  std::vector<std::string> command = {"unshare"};
  if (::geteuid() != 0) command.insert(command.end(), {"--user", "--map-root-user"});
  command.insert(command.end(), tail.begin(), tail.end());
  Child unshare = startProgram(command);
  pid_t first = 0;
  for (int tries = 0; tries < 500 && first == 0 && unshare.running(); ++tries) {
    for (pid_t pid : processIds()) {
      auto facts = parentAndFlagsOf(pid);
      if (facts && facts->first == unshare.pid()) first = pid;
    }
    if (first == 0) std::this_thread::sleep_for(10ms);
  }
  if (first == 0) GTEST_SKIP() << "no pid namespace can be made here";
  lastreading::remember({{first, startTimeOf(first)}, {unshare.pid(), startTimeOf(unshare.pid())}});

  EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(first)), ERROR_ACCESS_DENIED);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(alive(first)) << "the namespace's first process was ended";
  // The process that made the namespace is an ordinary one.
  EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(unshare.pid())), NO_ERROR);
  std::optional<int> status = unshare.waitFor(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(WTERMSIG(*status), SIGKILL);
}

TEST_F(DosKillProcessTest, AnotherUsersProcessIsRefusedByTheHost) {
  // Needs root to start a helper under another user id that then tries to
  // end a process of root.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  Child target = startIdleChild();
  rememberAsRead({&target});

  pid_t helper = ::fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    // The helper inherits what the test remembered.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(static_cast<int>(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(target.pid()))));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(helper, &status, 0), helper);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(ERROR_ACCESS_DENIED));
  expectNotSignalled(target);
}

TEST_F(DosKillProcessTest, AKillFromInsideAPidNamespaceEndsTheProcessReadOrNone) {
  // The viewer runs in a pid namespace that still sees its parent's /proc:
  // the reading shows the target by its number outside, where inside the
  // namespace the same number names the namespace's own child.
  Child target = startIdleChild();
  std::vector<std::string> command = {"unshare"};
  if (::geteuid() != 0) command.insert(command.end(), {"--user", "--map-root-user"});
  command.insert(command.end(), {"--pid", "--fork", "--kill-child", OSPROC_KILLFROMNAMESPACE, std::to_string(target.pid())});
  Child viewer = startProgram(command);
  std::optional<std::string> line = viewer.readLine(20s);
  if (!line || *line == "no namesake") GTEST_SKIP() << "no pid namespace with a chosen next id can be made here";

  unsigned rc = 0;
  char namesake[16] = {};
  ASSERT_EQ(std::sscanf(line->c_str(), "rc %u namesake %15s", &rc, namesake), 2) << *line;
  EXPECT_STREQ(namesake, "alive") << "the namespace's own process of that number was ended";
  if (rc == NO_ERROR) {
    std::optional<int> status = target.waitFor(5s);
    ASSERT_TRUE(status.has_value()) << "reported ended, but the process read still runs";
    EXPECT_EQ(WTERMSIG(*status), SIGKILL);
  } else {
    EXPECT_EQ(rc, ERROR_INVALID_PROCID);
    expectNotSignalled(target);
  }
}

}  // namespace
