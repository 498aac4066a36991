// A snapshot of this host: the test process itself is in it, below its
// parent, with its report.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "snapshot/dosq.h"
#include "tests/snapshot/snapshottest.h"

namespace {

TEST(HostSnapshot, ListsThisProcessWithItsReport) {
  const ULONG pid = static_cast<ULONG>(getpid());
  const ULONG ppid = static_cast<ULONG>(getppid());
  // A reading holds process ids in 16 bits, so on a host with larger ids the search below could
  // not find this process.
  if (pid > 0xFFFF || ppid > 0xFFFF) GTEST_SKIP() << "process ids above 65535 are not in a reading";
  testing::internal::CaptureStdout();
  SysStateSnapshot s;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(s.isValid());
  const std::vector<TokenText> tokens = tokensOf(s);
  auto self = std::find_if(tokens.begin(), tokens.end(), [&](const TokenText& t) { return t.pid == pid; });
  ASSERT_NE(self, tokens.end());
  EXPECT_EQ(self->ppid, ppid);
  // The name is the path of the module that the process refers to, so the test relies on its
  // executable being called snapshot_tests.
  EXPECT_NE(self->name.find("snapshot_tests"), std::string::npos) << self->name;
  EXPECT_EQ(s.sessionIdOf(pid), static_cast<ULONG>(getsid(0)));

  s.fillProcessSection(pid);
  const std::vector<std::string> lines = linesOf(s);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "PID: " + std::to_string(pid)), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "   PPID: " + std::to_string(ppid)), lines.end());
  s.fillGlobalSection();
  // Four lines are the heading and the three counts. The process lines are gone because each fill
  // replaces the list.
  EXPECT_EQ(linesOf(s).size(), 4u);
}

}  // namespace
