// The module and process sections of one process.

#include <gtest/gtest.h>

#include "snapshot/dosq.h"
#include "tests/readingbuilder/readingbuilder.h"
#include "tests/snapshot/snapshottest.h"

using namespace readingbuilder;
using Lines = std::vector<std::string>;

namespace {

// A reading with one fully described process, its program module with two
// imports, and a second module record of the same handle.
ReadingBuilder fullReading() {
  // The values are picked so that each one exercises a formatting rule: handles below and above
  // 255, thread times of a day or more, and a time with the top bit set. Both process tests share
  // the reading, so a change here shifts their expected lines.
  ReadingBuilder b;
  // The times are counts of seconds shown as a time of day. 3725 is 01:02:05, 86400 is a whole day
  // and wraps to 00:00:00, 90061 is a day plus 3661 and gives 01:01:01, and 4294967295 counts as
  // -1, one second before midnight.
  b.process({.pid = 300, .ppid = 1, .module = 0x0100,
             .threads = {{.tid = 1, .slot = 0x41, .sleepId = 0xFEDC, .priority = 0x0214,
                          .systemTime = 3725, .userTime = 4294967295u, .state = 5},
                         {.tid = 2, .slot = 7, .sleepId = 0, .priority = 0x0200, .systemTime = 86400,
                          .userTime = 90061, .state = 2}},
             .sem16 = {5},
             .libraries = {0x0100, 5},
             .sharedMem = {1, 2, 0xABCD},
             .type = 4, .state = 2, .sessionId = 17});
  // No module record has handle 7, so the module section of this process is its heading alone.
  b.process({.pid = 301, .ppid = 300, .module = 7});
  b.module({.handle = 5, .name = "/lib/libc.so.6", .type = 1, .objectCount = 4});
  // The module imports its own handle as well, which is printed like any other import.
  b.module({.handle = 0x0100, .name = "/usr/bin/prog", .imports = {5, 0x0100}, .type = 1, .objectCount = 13});
  // Without imports the reference count is 0 and the row of handles is left out altogether, not
  // printed empty.
  b.module({.handle = 0x0100, .name = "/usr/bin/again", .type = 2, .objectCount = 1});
  return b;
}

TEST(ProcessReport, FullReportHasEveryLineInOrder) {
  InstalledReading reading(fullReading().build());
  SysStateSnapshot s;
  s.fillProcessSection(300);
  // Modules follow the order of their records, and every record with the process's handle is
  // reported. The handles of a module stand in columns of four without a gap, hence 050100, while
  // those of a process are each followed by a space.
  const Lines expected{
      "Module section:",
      "   name: /usr/bin/prog",
      "   handle: 0100",
      "   type: 1",
      "   reference count: 2",
      "        050100",
      "   segment count: 13",
      "   name: /usr/bin/again",
      "   handle: 0100",
      "   type: 2",
      "   reference count: 0",
      "   segment count: 1",
      "Process section:",
      "PID: 300",
      "   PPID: 1",
      "   type: 04",
      "   state:02",
      "   session id: 17",
      "   # of threads: 2",
      "       TID: 1",
      "      slot: 41",
      "      sleepid: FEDC",
      "      priority: 0214",
      "      systime:  Sun Jan 00 01:02:05 1900",
      "      usertime: Sun Jan 00 23:59:59 1900",
      "      state: 05",
      "       TID: 2",
      "      slot: 07",
      "      sleepid: 00",
      "      priority: 0200",
      "      systime:  Sun Jan 00 00:00:00 1900",
      "      usertime: Sun Jan 00 01:01:01 1900",
      "      state: 02",
      "   # of 16 bit sema: 1",
      "        05 ",
      "   # of dlls: 2",
      "      0100   05 ",
      "   # of shrmem: 3",
      "        01   02 ABCD ",
  };
  EXPECT_EQ(linesOf(s), expected);
  // The values of both thread time lines begin at the seventeenth character.
  for (const std::string& line : linesOf(s)) {
    // Six blanks, "systime:" and two blanks make 16 characters, as do six blanks, "usertime:" and
    // one blank, so the zero-based position is 16.
    if (line.find("time:") != std::string::npos) {
      EXPECT_EQ(line.find("Sun"), 16u) << line;
    }
  }
}

TEST(ProcessReport, NoThreadsNoHandlesAndUnknownModule) {
  InstalledReading reading(fullReading().build());
  SysStateSnapshot s;
  s.fillProcessSection(301);
  const Lines expected{
      "Module section:", "Process section:", "PID: 301", "   PPID: 300", "   type: 00", "   state:00",
      "   session id: 0", "   # of threads: 0", "   # of 16 bit sema: 0", "   # of dlls: 0", "   # of shrmem: 0",
  };
  EXPECT_EQ(linesOf(s), expected);
}

TEST(ProcessReport, UnknownPidGivesTheTwoHeadings) {
  ReadingBuilder b = fullReading();
  InstalledReading reading(b.build());
  SysStateSnapshot s;
  const Lines headings{"Module section:", "Process section:"};
  // 65836 has the low 16 bits of 300 but is no 16-bit pid.
  for (ULONG pid : {0u, 302u, 65836u, 0xFFFFFFFFu}) {
    // One snapshot serves all four ids, so a line left over from an earlier fill would show up
    // here.
    s.fillProcessSection(pid);
    EXPECT_EQ(linesOf(s), headings) << pid;
  }
}

// Other handles report every record that matches, but for handle zero the walk stops after the
// first match, so "b" must not appear.
TEST(ProcessReport, ModuleHandleZeroReportsItsFirstRecordOnly) {
  ReadingBuilder b;
  b.process({.pid = 2, .ppid = 1, .module = 0});
  b.module({.handle = 0, .name = "a", .imports = {3}});
  b.module({.handle = 0, .name = "b"});
  InstalledReading reading(b.build());
  SysStateSnapshot s;
  s.fillProcessSection(2);
  const Lines module{"Module section:", "   name: a", "   handle: 00", "   type: 1", "   reference count: 1",
                     "        03", "   segment count: 0", "Process section:"};
  const Lines got = linesOf(s);
  // The range built in the next check needs at least this many lines, so a short report has to end
  // the test here.
  ASSERT_GE(got.size(), module.size());
  EXPECT_EQ(Lines(got.begin(), got.begin() + module.size()), module);
}

// Each matching record gives six lines: name, handle, type, reference count, import row and
// segment count. With the heading that is 1 + 6 + 6 = 13, which puts the second name at index 7
// and its import row at index 11.
TEST(ProcessReport, TwoRecordsWithImportsGiveThirteenModuleLines) {
  ReadingBuilder b;
  b.process({.pid = 2, .ppid = 1, .module = 9});
  b.module({.handle = 9, .name = "a", .imports = {1}});
  // A record with another handle in between must be stepped over without ending the search.
  b.module({.handle = 3, .name = "between"});
  b.module({.handle = 9, .name = "b", .imports = {2, 3}});
  InstalledReading reading(b.build());
  SysStateSnapshot s;
  s.fillProcessSection(2);
  const Lines got = linesOf(s);
  auto process = std::find(got.begin(), got.end(), "Process section:");
  EXPECT_EQ(process - got.begin(), 13);
  EXPECT_EQ(got[1], "   name: a");
  EXPECT_EQ(got[7], "   name: b");
  EXPECT_EQ(got[11], "        02  03");
}

TEST(ProcessReport, RepeatedFillsReplaceTheLines) {
  InstalledReading reading(fullReading().build());
  SysStateSnapshot s;
  const SysStateSnapshot::LineList* list = &s.lines();
  s.fillProcessSection(300);
  const Lines first = linesOf(s);
  s.fillProcessSection(300);
  EXPECT_EQ(linesOf(s), first);
  s.fillProcessSection(301);
  // The shorter report of 301 has eleven lines in total, so nothing of the longer one before it
  // may remain. Its PID line is at index 2, directly after the two headings.
  EXPECT_EQ(linesOf(s).size(), 11u);
  EXPECT_EQ(linesOf(s)[2], "PID: 301");
  EXPECT_EQ(&s.lines(), list);  // one list object for the snapshot's life
}

}  // namespace
