// Readings that do not hold together: pointers that leave the buffer, counts
// too large for it, chains that come back on themselves, texts without a
// terminator. The snapshot reads nothing outside the buffer (the sanitizer
// build checks that), never loops, and shows what lies wholly inside.

#include <gtest/gtest.h>

#include "platform/os/sysstate.h"
#include "snapshot/dosq.h"
#include "tests/readingbuilder/readingbuilder.h"
#include "tests/snapshot/snapshottest.h"

using namespace readingbuilder;
using namespace sysstate;
using Lines = std::vector<std::string>;

namespace {

constexpr ULONG kBufferSize = SysStateSnapshot::kInitialBufferSize;
// A pointer one past the buffer's last byte, and one far beyond it.
const ULONG kJustOutside = pointerTo(kBufferSize);
const ULONG kFarOutside = 0xFFFFFFF0u;

ReadingBuilder threeProcesses() {
  ReadingBuilder b;
  b.process({.pid = 2, .ppid = 1, .module = 1, .threads = {{.tid = 1}}, .libraries = {1, 2}});
  b.process({.pid = 3, .ppid = 1, .module = 2, .threads = {{.tid = 2}}});
  b.process({.pid = 4, .ppid = 1, .module = 1});
  b.module({.handle = 1, .name = "one", .imports = {2}});
  b.module({.handle = 2, .name = "two"});
  b.semaphore({.refCount = 1, .name = "s1"});
  b.semaphore({.refCount = 2, .name = "s2"});
  b.sharedMem({.handle = 1, .name = "m1"});
  b.sharedMem({.handle = 2, .name = "m2"});
  return b;
}

// Runs every look-up and fill; what matters is that each returns.
void readEverything(SysStateSnapshot& s) {
  for (const ProcTok& t : s.procs()) {
    s.fillProcessSection(t.pid());
    s.sessionIdOf(t.pid());
    s.moduleName(t.pid());
  }
  s.fillGlobalSection();
  s.fillSemaphoreSection();
  s.fillSharedMemorySection();
}

std::vector<ULONG> pidsOf(const SysStateSnapshot& s) {
  std::vector<ULONG> pids;
  for (const ProcTok& t : s.procs()) pids.push_back(t.pid());
  return pids;
}

TEST(BadReading, PointerRecordOutsideTheBufferEmptiesItsSection) {
  for (ULONG field : {kPtrGlobalRecord, kPtrFirstProcess, kPtrSem16Header, kPtrFirstSharedMem, kPtrFirstModule}) {
    for (ULONG bad : {kJustOutside, kFarOutside, pointerTo(0) - 1, 1u}) {
      auto bytes = threeProcesses().build();
      poke32(bytes, field, bad);
      InstalledReading reading(bytes);
      SysStateSnapshot s;
      readEverything(s);
      if (field == kPtrFirstProcess) {
        EXPECT_TRUE(s.procs().isEmpty());
      }
      if (field == kPtrFirstModule) {
        EXPECT_EQ(s.moduleName(1), "");
      }
      if (field == kPtrGlobalRecord) {
        s.fillGlobalSection();
        EXPECT_EQ(linesOf(s), Lines{"Global section:"});
      }
      if (field == kPtrSem16Header) {
        s.fillSemaphoreSection();
        EXPECT_EQ(linesOf(s), Lines{"Semaphore section: "});
      }
      if (field == kPtrFirstSharedMem) {
        s.fillSharedMemorySection();
        EXPECT_EQ(linesOf(s), Lines{"Shared Memory section:"});
      }
    }
  }
}

TEST(BadReading, RecordsCutByTheBufferEndEndTheirChain) {
  // Each record placed so that its last byte would lie beyond the buffer.
  const std::pair<ULONG, ULONG> records[] = {
      {kPtrGlobalRecord, kGlobalRecordSize},   {kPtrFirstProcess, kProcRecordSize},
      {kPtrFirstProcess, kEndRecordSize},      {kPtrSem16Header, kSem16HeaderSize},
      {kPtrFirstSharedMem, kShmName},          {kPtrFirstModule, kModImportHandles},
  };
  for (const auto& [field, size] : records) {
    auto bytes = threeProcesses().build();
    bytes.resize(kBufferSize, 0);
    poke32(bytes, field, pointerTo(kBufferSize - size + 1));
    InstalledReading reading(bytes);
    SysStateSnapshot s;
    readEverything(s);
    if (field == kPtrFirstProcess) {
        EXPECT_TRUE(s.procs().isEmpty());
      }
  }
}

TEST(BadReading, ThreadCountTooLargeEndsTheProcessChainBeforeThatRecord) {
  Layout layout;
  auto bytes = threeProcesses().build(layout);
  poke16(bytes, layout.processes[1] + kProcThreadCount, 0xFFFF);  // 1.8 MB of threads
  InstalledReading reading(bytes);
  SysStateSnapshot s;
  EXPECT_EQ(pidsOf(s), std::vector<ULONG>{2});
  s.fillProcessSection(3);
  EXPECT_EQ(linesOf(s), (Lines{"Module section:", "Process section:"}));
  readEverything(s);
}

TEST(BadReading, ProcessChainThatComesBackEnds) {
  Layout layout;
  auto bytes = threeProcesses().build(layout);
  // The third process has no threads; pointing its thread address at the
  // first record makes the chain come back to its start.
  poke32(bytes, layout.processes[2] + kProcThreads, pointerTo(layout.processes[0]));
  InstalledReading reading(bytes);
  SysStateSnapshot s;
  EXPECT_EQ(pidsOf(s), (std::vector<ULONG>{2, 3, 4}));
  readEverything(s);
}

TEST(BadReading, LinkedChainsThatLoopEnd) {
  Layout layout;
  auto bytes = threeProcesses().build(layout);
  poke32(bytes, layout.modules[1] + kModNext, pointerTo(layout.modules[0]));
  poke32(bytes, layout.semaphores[1] + kSemNext, pointerTo(layout.semaphores[1]));  // to itself
  poke32(bytes, layout.sharedMem[1] + kShmNext, pointerTo(layout.sharedMem[0]));
  InstalledReading reading(bytes);
  SysStateSnapshot s;
  EXPECT_EQ(s.moduleName(2), "two");
  s.fillSemaphoreSection();
  EXPECT_EQ(linesOf(s).size(), 2u + 2 * 5);
  s.fillSharedMemorySection();
  EXPECT_EQ(linesOf(s).size(), 1u + 2 * 4);
  // Handle 1's records are looked up in the chain once each.
  s.fillProcessSection(2);
  const Lines report = linesOf(s);
  EXPECT_EQ(report[1], "   name: one");
  EXPECT_EQ(std::count(report.begin(), report.end(), "   name: one"), 1);
}

TEST(BadReading, ImportCountTooLargeEndsTheModuleChainThere) {
  Layout layout;
  auto bytes = threeProcesses().build(layout);
  poke32(bytes, layout.modules[0] + kModImportCount, 0x80000000u);
  InstalledReading reading(bytes);
  SysStateSnapshot s;
  EXPECT_EQ(s.moduleName(1), "");
  EXPECT_EQ(s.moduleName(2), "");
  readEverything(s);
}

TEST(BadReading, HandleArrayOutsideTheBufferShowsItsCountWithoutARow) {
  Layout layout;
  auto bytes = threeProcesses().build(layout);
  poke32(bytes, layout.processes[0] + kProcLibraryHandles, pointerTo(kBufferSize - 2));  // 2 bytes of 4
  poke16(bytes, layout.processes[0] + kProcSem16Count, 3);                            // null array
  poke16(bytes, layout.processes[0] + kProcSharedMemCount, 1);
  poke32(bytes, layout.processes[0] + kProcSharedMemHandles, kFarOutside);
  InstalledReading reading(bytes);
  SysStateSnapshot s;
  s.fillProcessSection(2);
  const Lines got = linesOf(s);
  const Lines tail{"   # of 16 bit sema: 3", "   # of dlls: 2", "   # of shrmem: 1"};
  EXPECT_EQ(Lines(got.end() - 3, got.end()), tail);
}

TEST(BadReading, NamesWithoutTerminatorEndAtTheBufferEnd) {
  // The last shared-memory record's name runs to the buffer's last byte.
  ReadingBuilder b;
  b.sharedMem({.handle = 1, .name = ""});
  Layout layout;
  auto bytes = b.build(layout);
  bytes.resize(kBufferSize, 'x');
  poke32(bytes, kPtrFirstSharedMem, pointerTo(kBufferSize - kShmName - 3));
  poke32(bytes, kBufferSize - kShmName - 3 + kShmNext, 0);
  // A module whose name pointer is the buffer's last byte, and one whose name
  // points outside.
  poke32(bytes, kPtrFirstModule, pointerTo(layout.size));
  std::fill_n(bytes.begin() + layout.size, kModImportHandles, 0);
  poke16(bytes, layout.size + kModHandle, 1);
  poke32(bytes, layout.size + kModName, pointerTo(kBufferSize - 1));
  InstalledReading reading(bytes);
  SysStateSnapshot s;
  s.fillSharedMemorySection();
  EXPECT_EQ(linesOf(s).back(), "   name: xxx");
  EXPECT_EQ(s.moduleName(1), "x");
  poke32(bytes, layout.size + kModName, kJustOutside);
  InstalledReading again(bytes);
  SysStateSnapshot t;
  EXPECT_EQ(t.moduleName(1), "");
}

TEST(BadReading, SemaphoreRecordAtTheBufferEndHasAnEmptyName) {
  // The header's record needs its fixed 14 bytes; its name then starts at the
  // buffer's end.
  std::vector<unsigned char> bytes(kBufferSize, 0);
  const ULONG header = kBufferSize - kSem16HeaderSize - kSemName;
  poke32(bytes, kPtrSem16Header, pointerTo(header));
  poke16(bytes, header + kSem16HeaderSize + kSemRefCount, 9);
  InstalledReading reading(bytes);
  SysStateSnapshot s;
  s.fillSemaphoreSection();
  const Lines expected{"Semaphore section: ", "   sema 16 index: 00", "   reference count: 9", "   flags: 00",
                       "   proc count: 00",   "   index: 00",         "   name: "};
  EXPECT_EQ(linesOf(s), expected);
}

}  // namespace
