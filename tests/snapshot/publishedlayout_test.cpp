// A reading laid out by hand at the published byte offsets of its records,
// without the layout constants that the snapshot and the reading builder
// share: a constant that moved would otherwise go unseen by both.

#include <gtest/gtest.h>

#include "snapshot/dosq.h"
#include "tests/readingbuilder/readingbuilder.h"
#include "tests/snapshot/snapshottest.h"

using namespace readingbuilder;
using Lines = std::vector<std::string>;

namespace {

void pokeText(std::vector<unsigned char>& bytes, ULONG offset, const char* text) {
  for (ULONG i = 0; text[i] != '\0'; ++i) bytes.at(offset + i) = static_cast<unsigned char>(text[i]);
}

std::vector<unsigned char> handMadeReading() {
  std::vector<unsigned char> b(0x200, 0);
  // Pointer record.
  poke32(b, 0x00, pointerTo(0x20));   // global record
  poke32(b, 0x04, pointerTo(0x40));   // first process
  poke32(b, 0x08, pointerTo(0x120));  // 16-bit semaphore header
  poke32(b, 0x0C, 0xDEADBEEF);        // not read
  poke32(b, 0x10, pointerTo(0x160));  // first shared-memory record
  poke32(b, 0x14, pointerTo(0xC0));   // first module
  // Global record: threads, processes, modules.
  poke32(b, 0x20, 11);
  poke32(b, 0x24, 22);
  poke32(b, 0x28, 33);
  // Process record at 0x40, its one thread at 0x78, the end record at 0x94.
  poke32(b, 0x40, 1);
  poke32(b, 0x44, pointerTo(0x78));
  poke16(b, 0x48, 300);
  poke16(b, 0x4A, 1);
  poke32(b, 0x4C, 0x04);
  poke32(b, 0x50, 0x02);
  poke32(b, 0x54, 17);
  poke16(b, 0x58, 0x0100);
  poke16(b, 0x5A, 1);
  poke32(b, 0x5C, 0xFFFFFFFF);  // not read
  poke32(b, 0x60, 0xFFFFFFFF);  // not read
  poke16(b, 0x64, 1);
  poke16(b, 0x66, 2);
  poke16(b, 0x68, 1);
  poke16(b, 0x6A, 0xFFFF);  // not read
  poke32(b, 0x6C, pointerTo(0xA0));
  poke32(b, 0x70, pointerTo(0xA4));
  poke32(b, 0x74, pointerTo(0xA8));
  poke32(b, 0x78, 0xFFFFFFFF);  // not read
  poke16(b, 0x7C, 9);
  poke16(b, 0x7E, 0x41);
  poke32(b, 0x80, 0xFEDC);
  poke32(b, 0x84, 0x0214);
  poke32(b, 0x88, 3725);
  poke32(b, 0x8C, 90061);
  b.at(0x90) = 5;
  poke32(b, 0x94, 3);
  // Handle arrays.
  poke16(b, 0xA0, 5);
  poke16(b, 0xA4, 0x0100);
  poke16(b, 0xA6, 5);
  poke16(b, 0xA8, 0xABCD);
  // Module record at 0xC0 with two inline imports, its name at 0xE0.
  poke32(b, 0xC0, 0);
  poke16(b, 0xC4, 0x0100);
  poke16(b, 0xC6, 1);
  poke32(b, 0xC8, 2);
  poke32(b, 0xCC, 13);
  poke32(b, 0xD0, 0xFFFFFFFF);  // not read
  poke32(b, 0xD4, pointerTo(0xE0));
  poke16(b, 0xD8, 5);
  poke16(b, 0xDA, 0x0100);
  pokeText(b, 0xE0, "/usr/bin/prog");
  // Semaphore header at 0x120, its record at 0x130.
  poke32(b, 0x12C, 0x1234);
  poke32(b, 0x130, 0);
  poke16(b, 0x134, 2);
  b.at(0x136) = 0xA5;
  b.at(0x137) = 0x0A;
  poke16(b, 0x13C, 0x0100);
  pokeText(b, 0x13E, "sem");
  // Shared-memory record at 0x160.
  poke32(b, 0x160, 0);
  poke16(b, 0x164, 0x0100);
  poke16(b, 0x166, 256);
  poke16(b, 0x168, 3);
  pokeText(b, 0x16A, "shm");
  return b;
}

TEST(PublishedLayout, EveryFieldIsReadAtItsOffset) {
  InstalledReading reading(handMadeReading());
  SysStateSnapshot s;
  ASSERT_TRUE(s.isValid());
  const std::vector<TokenText> tokens{{"/usr/bin/prog", 300, 1}};
  EXPECT_EQ(tokensOf(s), tokens);
  EXPECT_EQ(s.sessionIdOf(300), 17u);

  s.fillProcessSection(300);
  const Lines process{
      "Module section:",
      "   name: /usr/bin/prog",
      "   handle: 0100",
      "   type: 1",
      "   reference count: 2",
      "        050100",
      "   segment count: 13",
      "Process section:",
      "PID: 300",
      "   PPID: 1",
      "   type: 04",
      "   state:02",
      "   session id: 17",
      "   # of threads: 1",
      "       TID: 9",
      "      slot: 41",
      "      sleepid: FEDC",
      "      priority: 0214",
      "      systime:  Sun Jan 00 01:02:05 1900",
      "      usertime: Sun Jan 00 01:01:01 1900",
      "      state: 05",
      "   # of 16 bit sema: 1",
      "        05 ",
      "   # of dlls: 2",
      "      0100   05 ",
      "   # of shrmem: 1",
      "      ABCD ",
  };
  EXPECT_EQ(linesOf(s), process);

  s.fillGlobalSection();
  EXPECT_EQ(linesOf(s), (Lines{"Global section:", "   # of processes: 22", "   # of threads: 11", "   # of modules: 33"}));
  s.fillSemaphoreSection();
  EXPECT_EQ(linesOf(s), (Lines{"Semaphore section: ", "   sema 16 index: 1234", "   reference count: 2",
                               "   flags: A5", "   proc count: 0A", "   index: 0100", "   name: sem"}));
  s.fillSharedMemorySection();
  EXPECT_EQ(linesOf(s), (Lines{"Shared Memory section:", "\n    handle: 0100", "   selector: 256",
                               "   reference count: 3", "   name: shm"}));
}

}  // namespace
