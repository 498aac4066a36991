// The reading and its process list, look-ups, failed readings and the retry
// with a larger buffer.

#include <gtest/gtest.h>

#include "platform/os/lastreading.h"
#include "platform/os/sysstate.h"
#include "snapshot/dosq.h"
#include "tests/snapshot/snapshottest.h"
#include "tests/readingbuilder/readingbuilder.h"

using namespace readingbuilder;

namespace {

// Each token joins a process with the name of the module whose handle it carries. Pids 10 and 12
// share parent 5 and keep their reading order, and parent 65535 sorts last because ids are
// unsigned.
TEST(Snapshot, ProcessListIsOrderedByParentThenReadingOrder) {
  ReadingBuilder b;
  b.process({.pid = 10, .ppid = 5, .module = 1});
  b.process({.pid = 11, .ppid = 0, .module = 2});
  b.process({.pid = 12, .ppid = 5, .module = 3});
  b.process({.pid = 13, .ppid = 65535, .module = 1});
  b.process({.pid = 14, .ppid = 1, .module = 9});  // no module of that handle
  b.module({.handle = 1, .name = "/bin/one"});
  b.module({.handle = 2, .name = "/bin/two"});
  b.module({.handle = 3, .name = "/bin/three"});
  InstalledReading reading(b.build());
  SysStateSnapshot s;
  ASSERT_TRUE(s.isValid());
  const std::vector<TokenText> expected{
      {"/bin/two", 11, 0}, {"", 14, 1}, {"/bin/one", 10, 5}, {"/bin/three", 12, 5}, {"/bin/one", 13, 65535}};
  EXPECT_EQ(tokensOf(s), expected);
}

// Process records vary in length: the next one starts after the threads of the current one. Mixing
// three threads, none and one shows that the step uses the thread count of each record.
TEST(Snapshot, ChainStepsOverThreadsAndEndsAtTypeThree) {
  ReadingBuilder b;
  b.process({.pid = 1, .ppid = 0, .threads = {{.tid = 1}, {.tid = 2}, {.tid = 3}}});
  b.process({.pid = 2, .ppid = 1});  // no threads: the next record is at its thread address
  b.process({.pid = 3, .ppid = 1, .threads = {{.tid = 7}}});
  b.process({.pid = 4, .ppid = 2, .recordType = 3});  // ends the chain; describes no process
  b.process({.pid = 5, .ppid = 2});
  InstalledReading reading(b.build());
  SysStateSnapshot s;
  // Pids 4 and 5 are both absent: the record of type 3 ends the walk before it is listed itself,
  // and nothing behind it is reached.
  const std::vector<TokenText> expected{{"", 1, 0}, {"", 2, 1}, {"", 3, 1}};
  EXPECT_EQ(tokensOf(s), expected);
  EXPECT_EQ(s.sessionIdOf(5), 0u);
}

TEST(Snapshot, EmptyChainsAndNullSectionsGiveAnEmptyList) {
  {
    InstalledReading reading(ReadingBuilder().build());  // the end record alone
    SysStateSnapshot s;
    EXPECT_TRUE(s.isValid());
    EXPECT_TRUE(s.procs().isEmpty());
  }
  {
    ReadingBuilder b;
    // A process is added and yet not listed, because a null process section is taken as an empty
    // chain.
    b.process({.pid = 3}).nullProcesses();
    InstalledReading reading(b.build());
    SysStateSnapshot s;
    EXPECT_TRUE(s.procs().isEmpty());
  }
}

// Handles and pids may repeat in a reading. Look-ups answer from the first match in reading order,
// while the process list keeps every record.
TEST(Snapshot, LookUpsTakeTheFirstRecord) {
  ReadingBuilder b;
  b.process({.pid = 7, .ppid = 1, .module = 4, .sessionId = 3});
  b.process({.pid = 7, .ppid = 1, .module = 5, .sessionId = 9});
  b.process({.pid = 8, .ppid = 1, .sessionId = 12});
  b.module({.handle = 4, .name = "first"});
  b.module({.handle = 5, .name = "other"});
  b.module({.handle = 4, .name = "second"});
  // Zero is an ordinary handle for a look-up and finds its record like any other.
  b.module({.handle = 0, .name = "zero"});
  InstalledReading reading(b.build());
  SysStateSnapshot s;
  EXPECT_EQ(s.moduleName(4), "first");
  EXPECT_EQ(s.moduleName(0), "zero");
  EXPECT_EQ(s.moduleName(6), "");
  EXPECT_EQ(s.moduleName(0x10004), "");  // above 65535: no 16-bit handle equals it
  EXPECT_EQ(s.sessionIdOf(7), 3u);
  EXPECT_EQ(s.sessionIdOf(8), 12u);
  EXPECT_EQ(s.sessionIdOf(9), 0u);
  // 0x10007 has 7 in its low 16 bits, so cutting the pid down to 16 bits would wrongly find the
  // session of pid 7.
  EXPECT_EQ(s.sessionIdOf(0x10007), 0u);
  EXPECT_EQ(s.sessionIdOf(0xFFFFFFFF), 0u);
  // Both records of pid 7 are processes of the list.
  EXPECT_EQ(s.procs().numberOfElements(), 3u);
}

TEST(Snapshot, NoModulesGiveEmptyNames) {
  ReadingBuilder b;
  b.process({.pid = 2, .ppid = 1, .module = 1});
  InstalledReading reading(b.build());
  SysStateSnapshot s;
  // A process whose module cannot be found stays in the list with an empty name. The count is
  // asserted first because the next line dereferences begin().
  ASSERT_EQ(s.procs().numberOfElements(), 1u);
  EXPECT_EQ(s.procs().begin()->name(), "");
}

TEST(Snapshot, ReadingIsPositionIndependent) {
  // The same bytes read the same in any buffer: the source copies them into
  // whatever buffer the snapshot allocates.
  ReadingBuilder b;
  b.process({.pid = 2, .ppid = 1, .module = 1});
  b.module({.handle = 1, .name = "/bin/x"});
  // The bytes are built once, before any snapshot has a buffer, so the pointers in them cannot
  // depend on where a buffer lies.
  auto bytes = b.build();
  for (int i = 0; i < 3; ++i) {
    auto reading = installReading(bytes);
    SysStateSnapshot s;
    EXPECT_EQ(tokensOf(s), (std::vector<TokenText>{{"/bin/x", 2, 1}}));
  }
}

// A failed reading: one error line, then an empty reading in every respect.
void expectEmptyReading(SysStateSnapshot& s) {
  EXPECT_FALSE(s.isValid());
  EXPECT_TRUE(s.procs().isEmpty());
  EXPECT_EQ(s.sessionIdOf(0), 0u);
  EXPECT_EQ(s.sessionIdOf(1), 0u);
  EXPECT_EQ(s.moduleName(0), "");
  EXPECT_EQ(s.moduleName(1), "");
  s.fillProcessSection(1);
  EXPECT_EQ(linesOf(s), (std::vector<std::string>{"Module section:", "Process section:"}));
  s.fillGlobalSection();
  EXPECT_EQ(linesOf(s), (std::vector<std::string>{"Global section:"}));
  s.fillSemaphoreSection();
  EXPECT_EQ(linesOf(s), (std::vector<std::string>{"Semaphore section: "}));
  s.fillSharedMemorySection();
  EXPECT_EQ(linesOf(s), (std::vector<std::string>{"Shared Memory section:"}));
}

TEST(Snapshot, FailedReadingWritesOneErrorLineAndIsEmpty) {
  const std::pair<APIRET, const char*> cases[] = {
      {8, "Error in Call Dos32QuerySysState. Rc is 8.\n"},
      {87, "Error in Call Dos32QuerySysState. Rc is 87.\n"},
      {4294967295u, "Error in Call Dos32QuerySysState. Rc is 4294967295.\n"},
  };
  for (const auto& [rc, line] : cases) {
    InstalledReading reading([rc](void* buffer, ULONG size) {
      // Whatever the source left in the buffer is never read.
      std::fill_n(static_cast<unsigned char*>(buffer), size, 0xFF);
      return rc;
    });
    testing::internal::CaptureStdout();
    SysStateSnapshot s;
    expectEmptyReading(s);
    // The output is collected after all look-ups and fills, so this also shows that none of them
    // writes a further line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    // Only a buffer overflow leads to another attempt; any other code ends the reading after the
    // first size.
    EXPECT_EQ(reading.sizesAsked(), std::vector<ULONG>{64000}) << "no retry after rc " << rc;
  }
}

TEST(Snapshot, EachConstructionWritesItsOwnErrorLine) {
  InstalledReading reading([](void*, ULONG) -> APIRET { return 8; });
  testing::internal::CaptureStdout();
  { SysStateSnapshot a; }
  { SysStateSnapshot b; }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error in Call Dos32QuerySysState. Rc is 8.\nError in Call Dos32QuerySysState. Rc is 8.\n");
}

TEST(Snapshot, ReadingThatDoesNotFitIsTakenAgainInADoubledBuffer) {
  // A reading of some 300000 bytes: 64000, 128000 and 256000 are too small.
  ReadingBuilder b;
  // Pids 2 to 1199 are 1198 processes. With 56 bytes for a process and 28 for each of its seven
  // threads, a process takes 252 bytes and all of them 301896.
  for (USHORT pid = 2; pid < 1200; ++pid)
    b.process({.pid = pid, .ppid = 1, .module = 1, .threads = {{.tid = 1}, {.tid = 2}, {.tid = 3}, {.tid = 4}, {.tid = 5}, {.tid = 6}, {.tid = 7}}});
  b.module({.handle = 1, .name = "/bin/big"});
  Layout layout;
  auto bytes = b.build(layout);
  // These two bounds hold up the list of sizes expected below: the reading must overflow 256000
  // bytes and fit into 512000. If a record size or the process count changes, the test stops here
  // instead of failing on the attempts.
  ASSERT_GT(layout.size, 256000u);
  ASSERT_LE(layout.size, 512000u);
  InstalledReading reading(bytes);
  testing::internal::CaptureStdout();
  SysStateSnapshot s;
  // Overflows that a larger buffer cures are not reported as errors.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(reading.sizesAsked(), (std::vector<ULONG>{64000, 128000, 256000, 512000}));
  ASSERT_TRUE(s.isValid());
  EXPECT_EQ(s.procs().numberOfElements(), 1198u);
  EXPECT_EQ(s.moduleName(1), "/bin/big");
}

TEST(Snapshot, OverflowAtTheLargestBufferIsAFailedReading) {
  InstalledReading reading([](void*, ULONG) -> APIRET { return ERROR_BUFFER_OVERFLOW; });
  testing::internal::CaptureStdout();
  SysStateSnapshot s;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in Call Dos32QuerySysState. Rc is 111.\n");
  std::vector<ULONG> expected;
  // Doubling 64000 ten times gives 65536000, still below 64 MiB. The next doubling would pass the
  // limit, so the last attempt asks for exactly 64 MiB, and an overflow there is final.
  for (ULONG size = 64000; size < SysStateSnapshot::kMaxBufferSize; size *= 2) expected.push_back(size);
  expected.push_back(64u * 1024 * 1024);
  EXPECT_EQ(reading.sizesAsked(), expected);
  expectEmptyReading(s);
}

TEST(Snapshot, OtherErrorAfterAnOverflowEndsTheAttempts) {
  // The first attempt with 64000 bytes overflows and the second with 128000 fails with 5. The
  // error line carries the code of the last attempt, not the overflow before it.
  InstalledReading reading([](void*, ULONG size) -> APIRET { return size < 128000 ? ERROR_BUFFER_OVERFLOW : 5; });
  testing::internal::CaptureStdout();
  SysStateSnapshot s;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in Call Dos32QuerySysState. Rc is 5.\n");
  EXPECT_EQ(reading.sizesAsked(), (std::vector<ULONG>{64000, 128000}));
  EXPECT_FALSE(s.isValid());
}

TEST(DosQuerySysState, RejectsWhatItDoesNotSupport) {
  InstalledReading reading(ReadingBuilder().build());
  std::vector<unsigned char> buffer(64000);
  // This call is the accepted pattern. Each call after it changes a single argument, so a
  // rejection can be put down to that argument.
  EXPECT_EQ(DosQuerySysState(0x1F, 0, 0, 0, buffer.data(), 64000), NO_ERROR);
  EXPECT_EQ(DosQuerySysState(0x0F, 0, 0, 0, buffer.data(), 64000), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosQuerySysState(0x1F, 1, 0, 0, buffer.data(), 64000), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosQuerySysState(0x1F, 0, 5, 0, buffer.data(), 64000), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosQuerySysState(0x1F, 0, 0, 0, nullptr, 64000), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(reading.sizesAsked().size(), 1u);  // rejected calls never reach the source
}

TEST(DosQuerySysState, TestReadingForgetsTheLastHostReading) {
  // Puts a start time for pid 42 in place, so that the empty answer at the end can only come from
  // the query dropping it.
  lastreading::remember({{42, 1000}});
  InstalledReading reading(ReadingBuilder().build());
  std::vector<unsigned char> buffer(64000);
  ASSERT_EQ(DosQuerySysState(0x1F, 0, 0, 0, buffer.data(), 64000), NO_ERROR);
  EXPECT_FALSE(lastreading::startTimeOf(42).has_value());
}

TEST(DosQuerySysState, FlatAddressIsTheSameForEveryBuffer) {
  std::vector<unsigned char> a(16), b(16);
  // A flat address of zero would make a pointer to the start of the buffer look like a null
  // pointer.
  EXPECT_NE(sysStateFlatAddress(a.data()), 0u);
  EXPECT_EQ(sysStateFlatAddress(a.data()), sysStateFlatAddress(b.data()));
  // Every offset of the largest buffer fits a 32-bit pointer.
  EXPECT_LE(std::uint64_t{sysStateFlatAddress(a.data())} + SysStateSnapshot::kMaxBufferSize, 0xFFFFFFFFull);
}

}  // namespace
