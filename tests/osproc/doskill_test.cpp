// DosKillProcess ends exactly the process of the last reading that it is
// given, and nothing for any id it must refuse.

#include "platform/os/doskill.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "childprocess.h"
#include "platform/os/lastreading.h"
#include "platform/os/sysstate.h"

using namespace std::chrono_literals;
using osproctest::Child;
using osproctest::startIdleChild;
using osproctest::startTimeOf;

namespace {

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
  std::vector<unsigned char> buffer(64000);
  const APIRET rc =
      DosQuerySysState(sysstate::kFullMask, 0, 0, 0, buffer.data(), static_cast<ULONG>(buffer.size()));
  if (rc != NO_ERROR) GTEST_SKIP() << "no host reading on this machine (" << rc << ")";
  Child laterChild = startIdleChild();

  EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(laterChild.pid())), ERROR_INVALID_PROCID);
  EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<ULONG>(seenChild.pid())), NO_ERROR);
  std::optional<int> status = seenChild.waitFor(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(WTERMSIG(*status), SIGKILL);
  expectNotSignalled(laterChild);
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

}  // namespace
