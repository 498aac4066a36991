// The global, 16-bit semaphore and shared-memory sections.

#include <gtest/gtest.h>

#include "snapshot/dosq.h"
#include "tests/readingbuilder/readingbuilder.h"
#include "tests/snapshot/snapshottest.h"

using namespace readingbuilder;
using Lines = std::vector<std::string>;

namespace {

// Compares the text lines that SysStateSnapshot makes for the system-wide sections with exact
// expected lines, trailing blanks included. Each test describes a reading with a ReadingBuilder,
// puts it in place through an InstalledReading, runs fill calls and collects the result with
// linesOf. The snapshot is never handed the reading, so the InstalledReading has to stand before
// the first fill call.
TEST(SystemSections, GlobalSectionShowsProcessesThreadsModules) {
  const std::pair<Global, Lines> cases[] = {
      {{.threadCount = 12, .processCount = 3, .moduleCount = 4000000000u},
       {"Global section:", "   # of processes: 3", "   # of threads: 12", "   # of modules: 4000000000"}},
      {{}, {"Global section:", "   # of processes: 0", "   # of threads: 0", "   # of modules: 0"}},
  };
  for (const auto& [global, expected] : cases) {
    InstalledReading reading(ReadingBuilder().global(global).build());
    SysStateSnapshot s;
    s.fillGlobalSection();
    EXPECT_EQ(linesOf(s), expected);
  }
}

// Counts print in decimal and the other numbers in upper-case hex. Hex fields grow by pairs of
// digits: index 1 gives 01, but 256 (0x100) gives 0100, not 100. The sema 16 index stands once,
// ahead of both records.
TEST(SystemSections, SemaphoreSection) {
  ReadingBuilder b;
  b.sem16Index(0x1234);
  b.semaphore({.refCount = 2, .flags = 0, .procCount = 0, .index = 1, .name = "/dev/shm/sem.a"});
  b.semaphore({.refCount = 65535, .flags = 0xA5, .procCount = 10, .index = 256, .name = ""});
  InstalledReading reading(b.build());
  SysStateSnapshot s;
  s.fillSemaphoreSection();
  const Lines expected{
      "Semaphore section: ",      "   sema 16 index: 1234", "   reference count: 2", "   flags: 00",
      "   proc count: 00",        "   index: 01",           "   name: /dev/shm/sem.a", "   reference count: 65535",
      "   flags: A5",             "   proc count: 0A",      "   index: 0100",          "   name: ",
  };
  EXPECT_EQ(linesOf(s), expected);
}

// Seven lines are the heading, the sema 16 index and five for the record. An index of 0 is an
// ordinary value here and does not end the list.
TEST(SystemSections, SingleSemaphoreWithIndexZeroGivesSevenLines) {
  ReadingBuilder b;
  b.semaphore({.refCount = 1, .index = 0, .name = "SYSV0000abcd"});
  InstalledReading reading(b.build());
  SysStateSnapshot s;
  s.fillSemaphoreSection();
  const Lines expected{"Semaphore section: ", "   sema 16 index: 00", "   reference count: 1", "   flags: 00",
                       "   proc count: 00",   "   index: 00",         "   name: SYSV0000abcd"};
  EXPECT_EQ(linesOf(s), expected);
}

// The line feed is part of the handle's own string, not an entry between records, so two records
// of four lines and the heading make nine entries. The same number 256 shows as 0100 for the
// handle, in hex, and as 256 for the selector, in decimal.
TEST(SystemSections, SharedMemorySectionBeginsEachRecordWithALineFeed) {
  ReadingBuilder b;
  b.sharedMem({.handle = 256, .selector = 256, .refCount = 3, .name = "/dev/shm/x"});
  b.sharedMem({.handle = 2, .selector = 0, .refCount = 0, .name = ""});
  InstalledReading reading(b.build());
  SysStateSnapshot s;
  s.fillSharedMemorySection();
  const Lines expected{
      "Shared Memory section:", "\n    handle: 0100",     "   selector: 256", "   reference count: 3",
      "   name: /dev/shm/x",    "\n    handle: 02",       "   selector: 0",   "   reference count: 0",
      "   name: ",
  };
  EXPECT_EQ(linesOf(s), expected);
}

// With no global data even the sema 16 index line is left out.
TEST(SystemSections, NullSectionsGiveTheirHeadingsAlone) {
  InstalledReading reading(ReadingBuilder().noGlobal().build());
  SysStateSnapshot s;
  s.fillGlobalSection();
  EXPECT_EQ(linesOf(s), Lines{"Global section:"});
  s.fillSemaphoreSection();
  EXPECT_EQ(linesOf(s), Lines{"Semaphore section: "});
  s.fillSharedMemorySection();
  EXPECT_EQ(linesOf(s), Lines{"Shared Memory section:"});
}

TEST(SystemSections, EachFillReplacesTheLinesOfTheLast) {
  ReadingBuilder b;
  b.process({.pid = 2, .ppid = 1});
  b.semaphore({.refCount = 1, .name = "s"});
  b.sharedMem({.handle = 1, .name = "m"});
  InstalledReading reading(b.build());
  SysStateSnapshot s;
  s.fillSemaphoreSection();
  s.fillGlobalSection();
  // The heading and three counts; a fill that appended would leave the semaphore lines in front of
  // them.
  EXPECT_EQ(linesOf(s).size(), 4u);
  s.fillGlobalSection();
  EXPECT_EQ(linesOf(s).size(), 4u);
  s.fillSharedMemorySection();
  const Lines shm = linesOf(s);
  EXPECT_EQ(shm.size(), 5u);
  // The same lines follow the report of every process.
  s.fillProcessSection(2);
  s.fillSharedMemorySection();
  EXPECT_EQ(linesOf(s), shm);
}

}  // namespace
