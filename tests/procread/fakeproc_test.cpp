// The reading of a fake process tree that the test lays out in a temporary
// folder: ids that do not fit 16 bits, processes that vanish, files that
// cannot be read, and what a hostile host may hand over (odd names, huge and
// broken files, links that loop) must neither crash the reading nor end up
// in it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/os/elfreader.h"
#include "platform/os/hostreading.h"
#include "platform/os/lastreading.h"
#include "platform/os/procfile.h"
#include "platform/os/procscan.h"
#include "tests/procread/helpers.h"

namespace fs = std::filesystem;
using namespace procreadtest;

namespace {

struct StatLine {
  int pid;
  std::string comm;
  char state = 'S';
  int ppid = 1;
  int session = 1;
  int tty = 0;
  long utime = 0, stime = 0;
  int nice = 0;
  int threads = 1;
  unsigned long long start = 100;
  int rtPriority = 0;
  int policy = 0;  // SCHED_OTHER
};

std::string statText(const StatLine& s) {
  // Fields 1 to 52 of a stat line.
  std::string t = std::to_string(s.pid) + " (" + s.comm + ") " + s.state + " " + std::to_string(s.ppid) + " " +
                  std::to_string(s.pid) + " " + std::to_string(s.session) + " " + std::to_string(s.tty) +
                  " -1 4194560 100 0 0 0 " + std::to_string(s.utime) + " " + std::to_string(s.stime) + " 0 0 20 " +
                  std::to_string(s.nice) + " " + std::to_string(s.threads) + " 0 " + std::to_string(s.start);
  for (int f = 23; f <= 52; ++f)
    t += f == 40 ? " " + std::to_string(s.rtPriority) : f == 41 ? " " + std::to_string(s.policy) : " 0";
  return t + "\n";
}

void writeFile(const fs::path& p, const std::string& text, mode_t mode = 0644) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  chmod(p.c_str(), mode);
}

// A line of maps that maps `file` at [start, start + 4096), under the name
// `shown` (the file's own path unless given).
std::string mapsLine(const fs::path& file, const char* perms = "r-xp", const std::string& shown = "",
                     unsigned long long start = 0x7f0000000000) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return "";
  char line[1024];
  std::snprintf(line, sizeof line, "%llx-%llx %s 00000000 %02x:%02x %llu                   %s\n", start, start + 4096,
                perms, major(st.st_dev), minor(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                shown.empty() ? file.c_str() : shown.c_str());
  return line;
}

class FakeProc : public ::testing::Test {
protected:
  void SetUp() override {
    char templ[] = "/tmp/procread_fake_XXXXXX";
    ASSERT_TRUE(mkdtemp(templ));
    root_ = templ;
    chmod(root_.c_str(), 0755);
    proc_ = root_ / "proc";
    shm_ = root_ / "shm";
    fs::create_directories(proc_);
    fs::create_directories(shm_);
    fs::permissions(root_, fs::perms(0755));
  }
  void TearDown() override { fs::remove_all(root_); }

  // A process with a stat line (its own and its main thread's), an empty
  // command line and the given maps.
  void process(const StatLine& s, const std::string& maps = "") {
    fs::path dir = proc_ / std::to_string(s.pid);
    writeFile(dir / "stat", statText(s));
    writeFile(dir / "task" / std::to_string(s.pid) / "stat", statText(s));
    writeFile(dir / "maps", maps);
    writeFile(dir / "cmdline", "");
  }

  View read() {
    std::vector<unsigned char> buffer(1 << 20);
    EXPECT_EQ(hostQuerySysStateAt(proc_, shm_, buffer.data(), static_cast<ULONG>(buffer.size())), NO_ERROR);
    View v = decode(buffer);
    EXPECT_EQ(consistencyFault(v), "");
    return v;
  }

  // The reading as a user without privileges takes it.
  View readUnprivileged() {
    auto buffer = readingAsNobody([this](void* data, ULONG size) { return hostQuerySysStateAt(proc_, shm_, data, size); });
    EXPECT_FALSE(buffer.empty());
    View v = decode(buffer);
    EXPECT_EQ(consistencyFault(v), "");
    return v;
  }

  fs::path root_, proc_, shm_;
};

TEST_F(FakeProc, IdsThatDoNotFitSixteenBitsAreNeverTruncated) {
  process({.pid = 1, .comm = "init", .ppid = 0});
  process({.pid = 70000, .comm = "big"});                       // 70000 & 0xFFFF = 4464
  process({.pid = 300, .comm = "child of big", .ppid = 70000});  // shown with parent 0
  StatLine multi{.pid = 20, .comm = "multi", .threads = 3};
  process(multi);
  for (int tid : {15, 20, 70001})
    writeFile(proc_ / "20/task" / std::to_string(tid) / "stat", statText({.pid = tid, .comm = "multi", .threads = 3}));

  View v = read();
  ASSERT_EQ(v.processes.size(), 3u);
  EXPECT_TRUE(v.process(1));
  EXPECT_FALSE(v.process(4464));
  ASSERT_TRUE(v.process(300));
  EXPECT_EQ(v.process(300)->ppid, 0);
  const Process* m = v.process(20);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->threads.size(), 3u);
  // The main thread first, then the others in the order the folder lists
  // them; a thread id above 65535 is written as 0.
  std::vector<USHORT> expected{20};
  for (const auto& e : fs::directory_iterator(proc_ / "20/task"))
    if (int tid = std::stoi(e.path().filename()); tid != 20) expected.push_back(tid > 0xFFFF ? 0 : static_cast<USHORT>(tid));
  std::vector<USHORT> tids, slots;
  for (const auto& t : m->threads) {
    tids.push_back(t.tid);
    slots.push_back(t.slot);
  }
  EXPECT_EQ(tids, expected);
  EXPECT_EQ(slots, (std::vector<USHORT>{1, 2, 3}));
  EXPECT_EQ(v.threadCount, 5u);  // init, the child of big and the three of multi
}

TEST_F(FakeProc, ProcessAndThreadFieldsFollowTheStatLine) {
  const long hz = sysconf(_SC_CLK_TCK);
  struct Case {
    StatLine stat;
    ULONG type, state, priority;
    UCHAR threadState;
  };
  // type: 4 without a controlling terminal, else 2; state: 2 for a process
  // that is exiting; priority: the class in the high byte and the level in
  // the low one, regular threads from 0 at nice 19 to 31 at nice -20, real
  // time ones from 0 at priority 1 to 31 at 99.
  const Case cases[] = {
      {{.pid = 2, .comm = "sleeps", .state = 'S'}, 4, 0, 0x20F, 2},
      {{.pid = 3, .comm = "runs", .state = 'R', .tty = 34817, .nice = -20}, 2, 0, 0x21F, 5},
      {{.pid = 4, .comm = "zombie", .state = 'Z', .nice = 19}, 4, 2, 0x200, 0},
      {{.pid = 5, .comm = "dead", .state = 'X'}, 4, 2, 0x20F, 0},
      {{.pid = 6, .comm = "stopped", .state = 'T', .nice = -11}, 4, 0, 0x218, 3},
      {{.pid = 7, .comm = "traced", .state = 't', .nice = -10}, 4, 0, 0x217, 3},
      {{.pid = 8, .comm = "disk", .state = 'D', .tty = 1025, .nice = -12}, 2, 0, 0x219, 2},
      {{.pid = 9, .comm = "idle", .state = 'I'}, 4, 0, 0x20F, 2},
      {{.pid = 11, .comm = "batch", .nice = 10, .policy = 3}, 4, 0, 0x207, 2},
      {{.pid = 12, .comm = "fifo", .rtPriority = 99, .policy = 1}, 4, 0, 0x31F, 2},
      {{.pid = 13, .comm = "round robin", .rtPriority = 1, .policy = 2}, 4, 0, 0x300, 2},
      {{.pid = 14, .comm = "fifo 50", .rtPriority = 50, .policy = 1}, 4, 0, 0x310, 2},
      {{.pid = 15, .comm = "idle class", .nice = 5, .policy = 5}, 4, 0, 0x100, 2},
      {{.pid = 16, .comm = "deadline", .policy = 6}, 4, 0, 0x31F, 2},
  };
  process({.pid = 1, .comm = "init", .ppid = 0});
  for (const Case& c : cases) process(c.stat);
  // CPU times are the thread's own, in whole seconds, cut, not rounded; the
  // process's stat also counts threads that have ended.
  process({.pid = 10, .comm = "busy", .utime = 9 * hz, .stime = 9 * hz});
  writeFile(proc_ / "10/task/10/stat", statText({.pid = 10, .comm = "busy", .utime = 3 * hz + hz - 1, .stime = hz - 1}));

  View v = read();
  for (const Case& c : cases) {
    const Process* p = v.process(c.stat.pid);
    ASSERT_TRUE(p) << c.stat.comm;
    EXPECT_EQ(p->type, c.type) << c.stat.comm;
    EXPECT_EQ(p->state, c.state) << c.stat.comm;
    ASSERT_EQ(p->threads.size(), 1u) << c.stat.comm;
    EXPECT_EQ(p->threads[0].priority, c.priority) << c.stat.comm;
    EXPECT_EQ(p->threads[0].state, c.threadState) << c.stat.comm;
    EXPECT_EQ(p->threads[0].sleepId, 0u) << c.stat.comm;
    EXPECT_EQ(p->threads[0].slot, 1) << c.stat.comm;
  }
  const Process* busy = v.process(10);
  ASSERT_TRUE(busy);
  ASSERT_EQ(busy->threads.size(), 1u);
  EXPECT_EQ(busy->threads[0].userTime, 3u);
  EXPECT_EQ(busy->threads[0].systemTime, 0u);
  // Every module of this host is of the one type 1.
  ASSERT_FALSE(v.modules.empty());
  for (const Module& m : v.modules) EXPECT_EQ(m.type, 1) << m.name;
  EXPECT_EQ(v.processCount, v.processes.size());
  EXPECT_EQ(v.moduleCount, v.modules.size());
}

TEST_F(FakeProc, AProcessThatVanishesIsLeftOutWhole) {
  process({.pid = 1, .comm = "init", .ppid = 0});
  process({.pid = 2, .comm = "gone"});
  process({.pid = 3, .comm = "no stat"});
  fs::remove(proc_ / "3/stat");
  fs::remove_all(proc_ / "3/task");
  process({.pid = 4, .comm = "no maps"});  // a real process always has maps
  fs::remove(proc_ / "4/maps");

  // Removed between the listing and the reading.
  FileDescriptor root = hostreading::openDirAt(AT_FDCWD, proc_.c_str());
  ASSERT_TRUE(root.valid());
  std::vector<int> ids = hostreading::listProcessIds(root.get());
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
  fs::remove_all(proc_ / "2");
  EXPECT_FALSE(hostreading::readProcess(root.get(), 2));
  EXPECT_FALSE(hostreading::readProcess(root.get(), 3));
  EXPECT_FALSE(hostreading::readProcess(root.get(), 4));

  View v = read();
  ASSERT_EQ(v.processes.size(), 1u);
  EXPECT_EQ(v.processes[0].pid, 1);
}

TEST_F(FakeProc, UnreadableFilesAreSkippedQuietly) {
  fs::path lib = root_ / "libfake.so";
  writeFile(lib, "not an ELF file");
  process({.pid = 1, .comm = "init", .ppid = 0});
  // Another user's process: its stat is readable, its maps and command line
  // are not, so it stands with a module named after its comm. The files that
  // cannot be read have no permission bits at all, so that they stay closed
  // to a test run by an ordinary user, who owns them, as well as to the user
  // nobody that a test run by root reads as.
  process({.pid = 5, .comm = "theirs"}, mapsLine(lib));
  chmod((proc_ / "5/maps").c_str(), 0000);
  chmod((proc_ / "5/cmdline").c_str(), 0000);
  // A process whose stat cannot be read cannot be described at all.
  process({.pid = 6, .comm = "hidden"});
  chmod((proc_ / "6/stat").c_str(), 0000);
  chmod((proc_ / "6/task/6/stat").c_str(), 0000);
  // Processes whose maps cannot be read but whose command line can: named
  // by its first argument, all of it up to the first NUL.
  const std::pair<std::string, std::string> named[] = {
      {std::string("/usr/bin/named\0--flag\0", 22), "/usr/bin/named"},
      {std::string("/opt/my tools/worker (v2)\0--flag\0", 33), "/opt/my tools/worker (v2)"},
      {"sshd: user [priv]", "sshd: user [priv]"},  // a title written over the arguments
  };
  for (int i = 0; i < 3; ++i) {
    process({.pid = 7 + i, .comm = "named"}, mapsLine(lib));
    chmod((proc_ / std::to_string(7 + i) / "maps").c_str(), 0000);
    writeFile(proc_ / std::to_string(7 + i) / "cmdline", named[i].first);
  }

  View v = readUnprivileged();
  EXPECT_TRUE(v.process(1));
  EXPECT_FALSE(v.process(6));
  const Process* theirs = v.process(5);
  ASSERT_TRUE(theirs);
  ASSERT_TRUE(v.module(theirs->moduleHandle));
  EXPECT_EQ(v.module(theirs->moduleHandle)->name, "[theirs]");
  EXPECT_TRUE(theirs->libraries.empty());
  for (int i = 0; i < 3; ++i) {
    const Process* p = v.process(7 + i);
    ASSERT_TRUE(p) << named[i].second;
    ASSERT_TRUE(v.module(p->moduleHandle));
    EXPECT_EQ(v.module(p->moduleHandle)->name, named[i].second);
    EXPECT_EQ(v.module(p->moduleHandle)->objectCount, 0u);
    EXPECT_TRUE(p->libraries.empty());
  }
}

TEST_F(FakeProc, WhatTheHostHandsOverCannotBreakTheReading) {
  // An ELF header followed by garbage, a file that is cut in its middle, and
  // an empty file, all mapped as code.
  std::string elfHead = "\x7f" "ELF\x02\x01\x01";
  elfHead.resize(64, '\xff');
  writeFile(root_ / "broken.so", elfHead + std::string(4096, '\xee'));
  std::ifstream self("/proc/self/exe", std::ios::binary);
  std::string exe((std::istreambuf_iterator<char>(self)), {});
  writeFile(root_ / "cut.so", exe.substr(0, std::min<std::size_t>(exe.size(), 3000)));
  writeFile(root_ / "empty.so", "");
  // A maps file with an endless line, lines of nonsense and more than the
  // cap of lines, most naming the same file.
  std::string maps = mapsLine(root_ / "broken.so") + mapsLine(root_ / "cut.so") + mapsLine(root_ / "empty.so");
  maps += std::string(200000, 'x') + "\n";
  maps += "zz-yy r-xp nonsense\n-\n\n 1-2 r\n";
  std::string many = mapsLine(root_ / "broken.so", "r--p");
  while (maps.size() < hostreading::kMaxMapsFile + (1u << 20)) maps += many;
  // A name with blanks, parentheses, a line feed and bytes above 127.
  process({.pid = 1, .comm = "init", .ppid = 0});
  process({.pid = 8, .comm = "od) (d\n\x01\xff name"}, maps);
  // A FIFO where the command line should be must not stall the reading.
  fs::remove(proc_ / "8/cmdline");
  ASSERT_EQ(mkfifo((proc_ / "8/cmdline").c_str(), 0644), 0);
  // The same file read twice is parsed once.
  hostreading::clearElfCache();

  View v = read();
  const Process* p = v.process(8);
  ASSERT_TRUE(p);
  // Control characters are written as '?', other bytes as they stand.
  EXPECT_EQ(v.module(p->moduleHandle)->name, "[od) (d??\xff name]");
  ASSERT_EQ(p->libraries.size(), 3u);
  // The cut file keeps the program headers at its start, but its dynamic
  // section is gone; the other two give nothing at all.
  for (USHORT h : p->libraries) {
    const Module* m = v.module(h);
    if (m->name.find("/cut.so") == std::string::npos) {
      EXPECT_EQ(m->objectCount, 0u) << m->name;
    }
    EXPECT_TRUE(m->imports.empty()) << m->name;
  }
  std::uint64_t parsed = hostreading::elfParseCount();
  read();
  EXPECT_EQ(hostreading::elfParseCount(), parsed) << "an unchanged file is read again";
  // A file that changes is read again.
  writeFile(root_ / "empty.so", "changed");
  read();
  EXPECT_EQ(hostreading::elfParseCount(), parsed + 1);
}

TEST_F(FakeProc, AFileNoLongerAtItsPathIsReadThroughTheProcesssOwnMapping) {
  std::string libc;
  {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line) && libc.empty();)
      if (line.find("/libc.so.6") != std::string::npos) libc = line.substr(line.find('/'));
  }
  ASSERT_FALSE(libc.empty());
  for (const char* folder : {"bin", "lib", "store"}) fs::create_directories(root_ / folder);
  for (const char* name : {"bin/old", "bin/new", "store/moved"}) fs::copy_file(PROCREAD_HELPER, root_ / name);
  fs::copy_file(libc, root_ / "store/libc-old");
  fs::copy_file(libc, root_ / "lib/libc.so.6");
  writeFile(root_ / "bin/moved", "not an ELF file");  // what stands where the program was
  const std::string oldLibc = (root_ / "lib/libc.so.6").string() + " (deleted)";
  auto mapping = [&](int pid, unsigned long long start, const char* target) {
    char range[64];
    std::snprintf(range, sizeof range, "%llx-%llx", start, start + 4096);
    fs::create_directories(proc_ / std::to_string(pid) / "map_files");
    fs::create_symlink(root_ / target, proc_ / std::to_string(pid) / "map_files" / range);
  };

  process({.pid = 1, .comm = "init", .ppid = 0});
  // An old process: the libc that it maps has been replaced since.
  process({.pid = 10, .comm = "old"},
          mapsLine(root_ / "bin/old") + mapsLine(root_ / "store/libc-old", "r-xp", oldLibc, 0x7f0000100000));
  mapping(10, 0x7f0000100000, "store/libc-old");
  // A new process maps the libc that now stands at that path.
  process({.pid = 11, .comm = "new"}, mapsLine(root_ / "bin/new") + mapsLine(root_ / "lib/libc.so.6"));
  // The path of this program names another file now.
  process({.pid = 12, .comm = "moved"},
          mapsLine(root_ / "store/moved", "r-xp", (root_ / "bin/moved").string(), 0x7f0000200000) +
              mapsLine(root_ / "lib/libc.so.6"));
  mapping(12, 0x7f0000200000, "store/moved");
  for (auto [pid, exe] : {std::pair{10, "bin/old"}, {11, "bin/new"}, {12, "bin/moved"}})
    fs::create_symlink(root_ / exe, proc_ / std::to_string(pid) / "exe");
  hostreading::clearElfCache();

  View v = read();
  auto libcImports = [&](const Process* p) {
    std::vector<std::string> names;
    for (USHORT h : v.module(p->moduleHandle)->imports)
      if (v.module(h)->name.find("/libc.so.6") != std::string::npos) names.push_back(v.module(h)->name);
    return names;
  };
  const Process* old = v.process(10);
  const Process* now = v.process(11);
  const Process* moved = v.process(12);
  ASSERT_TRUE(old && now && moved);
  ASSERT_EQ(old->libraries.size(), 1u);
  const Module* oldLib = v.module(old->libraries[0]);
  EXPECT_EQ(oldLib->name, oldLibc);
  EXPECT_GE(oldLib->objectCount, 2u);
  EXPECT_EQ(libcImports(old), std::vector<std::string>{oldLibc});
  EXPECT_EQ(libcImports(now), std::vector<std::string>{(root_ / "lib/libc.so.6").string()});
  const Module* movedExe = v.module(moved->moduleHandle);
  EXPECT_EQ(movedExe->name, (root_ / "bin/moved").string());
  EXPECT_GE(movedExe->objectCount, 2u);
  EXPECT_EQ(libcImports(moved), std::vector<std::string>{(root_ / "lib/libc.so.6").string()});

  // What is read through a mapping is kept by the mapped file's identity: it
  // is read again only once that file changes.
  const std::uint64_t parsed = hostreading::elfParseCount();
  read();
  EXPECT_EQ(hostreading::elfParseCount(), parsed);
  std::ofstream(root_ / "store/libc-old", std::ios::binary | std::ios::app) << "more";
  read();
  EXPECT_EQ(hostreading::elfParseCount(), parsed + 1);
}

TEST_F(FakeProc, TheRetryAfterAnOverflowGetsTheWholeReadingOfTheFirstAttempt) {
  process({.pid = 1, .comm = "init", .ppid = 0});
  for (int pid = 2; pid < 40; ++pid) process({.pid = pid, .comm = "p" + std::to_string(pid)});
  std::vector<unsigned char> small(256);
  ASSERT_EQ(hostQuerySysStateAt(proc_, shm_, small.data(), static_cast<ULONG>(small.size())), ERROR_BUFFER_OVERFLOW);
  // A process that appears between the attempt and its retry belongs to the
  // next reading, not half to this one.
  process({.pid = 50, .comm = "late"});
  std::vector<unsigned char> retry(1 << 16);
  ASSERT_EQ(hostQuerySysStateAt(proc_, shm_, retry.data(), static_cast<ULONG>(retry.size())), NO_ERROR);
  View first = decode(retry);
  ASSERT_EQ(consistencyFault(first), "");
  EXPECT_EQ(first.processes.size(), 39u);
  EXPECT_FALSE(first.process(50));
  // The next reading is a new one.
  View next = read();
  EXPECT_TRUE(next.process(50));
}

TEST_F(FakeProc, SemaphoresAndSharedMemoryComeFromTheFolderAndTheSystemVTables) {
  writeFile(shm_ / "sem.lock", "x");
  writeFile(shm_ / "region", "x");
  fs::create_symlink("loop", shm_ / "loop");  // a link to itself
  fs::create_symlink(root_ / "outside", shm_ / "outside");
  writeFile(root_ / "outside", "x");
  fs::create_directories(shm_ / "folder");
  ASSERT_EQ(mkfifo((shm_ / "fifo").c_str(), 0644), 0);
  writeFile(proc_ / "sysvipc/shm",
            "       key      shmid perms                  size  cpid  lpid nattch   uid   gid  cuid  cgid      atime      dtime      ctime                   rss                  swap\n"
            "      4660     100000  1600                  4096   10    10      2     0     0     0     0          0          0          0                  4096                     0\n");
  writeFile(proc_ / "sysvipc/sem",
            "       key      semid perms      nsems   uid   gid  cuid  cgid      otime      ctime\n"
            "        -1          3   600          1     0     0     0     0          0          0\n");
  process({.pid = 1, .comm = "init", .ppid = 0});
  process({.pid = 9, .comm = "user"},
          mapsLine(shm_ / "sem.lock", "rw-s") + mapsLine(shm_ / "region", "rw-s") +
              "7f0000002000-7f0000003000 rw-s 00000000 00:01 100000                     /SYSV00001234 (deleted)\n");

  View v = read();
  ASSERT_EQ(v.semaphores.size(), 2u);
  EXPECT_EQ(v.semaphores[0].name, (shm_ / "sem.lock").string());
  EXPECT_EQ(v.semaphores[0].index, 1);
  EXPECT_EQ(v.semaphores[0].refCount, 1);
  EXPECT_EQ(v.semaphores[0].procCount, 1);
  EXPECT_EQ(v.semaphores[0].flags, 0);
  EXPECT_EQ(v.semaphores[1].name, "SYSVffffffff");
  EXPECT_EQ(v.sem16Index, 1u);
  ASSERT_EQ(v.sharedMem.size(), 2u);
  EXPECT_EQ(v.sharedMem[0].name, (shm_ / "region").string());
  EXPECT_EQ(v.sharedMem[0].refCount, 1);
  EXPECT_EQ(v.sharedMem[1].name, "SYSV00001234");
  EXPECT_EQ(v.sharedMem[1].refCount, 2) << "the attach count";
  EXPECT_EQ(v.sharedMem[1].selector, 0) << "an id above 65535 is not truncated";
  const Process* p = v.process(9);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->sem16, (std::vector<USHORT>{1}));
  EXPECT_EQ(p->sharedMem, (std::vector<USHORT>{1, 2}));
}

TEST_F(FakeProc, AnEmptyOrMissingTreeGivesAnEmptyReadingOrNone) {
  View v = read();
  EXPECT_TRUE(v.processes.empty());
  EXPECT_TRUE(v.modules.empty());
  EXPECT_FALSE(v.hasSemHeader);
  EXPECT_TRUE(v.sharedMem.empty());
  std::vector<unsigned char> buffer(64000);
  EXPECT_NE(hostQuerySysStateAt(root_ / "absent", shm_, buffer.data(), 64000), NO_ERROR);
}

}  // namespace
