// The reading of this host, checked against processes that the test starts:
// a parent with two children and a grandchild, one child with three extra
// threads, one with a POSIX shared-memory object and a named semaphore.

#include <gtest/gtest.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/resource.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/os/elfreader.h"
#include "platform/os/lastreading.h"
#include "platform/os/sysstate.h"
#include "snapshot/dosq.h"
#include "snapshot/reportformat.h"
#include "tests/procread/helpers.h"

using namespace procreadtest;

namespace {

std::string realPath(const char* p) {
  char buf[PATH_MAX];
  return realpath(p, buf) ? buf : p;
}

// Field `n` (3 or later) of /proc/PID/stat.
std::uint64_t statField(int pid, int n) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= n; ++i) rest >> field;
  return std::stoull(field);
}

std::uint64_t startTimeOf(int pid) { return statField(pid, 22); }

// The priority of a thread of class 2 (regular) at `nice`: the level runs
// from 0 at nice 19 to 31 at nice -20.
ULONG regularPriority(int nice) { return 0x200u | static_cast<ULONG>(std::lround((19 - nice) * 31.0 / 39.0)); }

class HostReading : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    name_ = "procread_test_" + std::to_string(getpid());
    group_ = std::make_unique<HelperGroup>(std::vector<std::string>{"parent", name_}, 4);
  }
  static void TearDownTestSuite() {
    group_.reset();
    shm_unlink(("/" + name_).c_str());
    sem_unlink(("/" + name_).c_str());
  }
  static std::string name_;
  static std::unique_ptr<HelperGroup> group_;
};
std::string HostReading::name_;
std::unique_ptr<HelperGroup> HostReading::group_;

TEST_F(HostReading, ShowsTheHelpersBelowTheirParentsWithTheirThreadsModulesAndObjects) {
  APIRET rc = 1;
  auto buffer = hostReading(&rc);
  ASSERT_EQ(rc, NO_ERROR);
  View v = decode(buffer);
  ASSERT_EQ(consistencyFault(v), "");

  const int parent = group_->pidOf("parent"), threads = group_->pidOf("threads"), ipc = group_->pidOf("ipc"),
            grandchild = group_->pidOf("sleep");
  const Process* p = v.process(parent);
  const Process* t = v.process(threads);
  const Process* i = v.process(ipc);
  const Process* g = v.process(grandchild);
  ASSERT_TRUE(p && t && i && g);
  EXPECT_EQ(p->ppid, getpid());
  EXPECT_EQ(t->ppid, parent);
  EXPECT_EQ(i->ppid, parent);
  EXPECT_EQ(g->ppid, ipc);

  // Names: the executable's path; libc among the libraries, and among the
  // imports of the executable's module.
  const std::string exe = realPath(PROCREAD_HELPER);
  for (const Process* each : {p, t, i, g}) {
    const Module* m = v.module(each->moduleHandle);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, exe);
    EXPECT_GE(m->objectCount, 2u);  // an executable has at least code and data segments
    bool libc = false;
    for (USHORT h : each->libraries) libc |= v.module(h)->name.find("/libc.so") != std::string::npos;
    EXPECT_TRUE(libc) << "process " << each->pid;
    bool importsLibc = false;
    for (USHORT h : m->imports) importsLibc |= v.module(h)->name.find("/libc.so") != std::string::npos;
    EXPECT_TRUE(importsLibc);
  }

  // Threads: the main thread first, then the three others.
  ASSERT_EQ(t->threads.size(), 4u);
  EXPECT_EQ(t->threads[0].tid, threads);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(t->threads[k].slot, k + 1);
    EXPECT_EQ(t->threads[k].state, 2) << "a waiting thread is sleeping";
    // The helpers run at the nice value of the test.
    EXPECT_EQ(t->threads[k].priority, regularPriority(getpriority(PRIO_PROCESS, 0)));
  }
  EXPECT_EQ(p->threads.size(), 1u);
  EXPECT_EQ(p->sessionId, static_cast<ULONG>(getsid(parent)));

  // The semaphore and the shared-memory object name the ipc process.
  const Semaphore* sem = nullptr;
  for (const auto& s : v.semaphores)
    if (s.name == "/dev/shm/sem." + name_) sem = &s;
  ASSERT_TRUE(sem);
  EXPECT_GE(sem->refCount, 1);
  EXPECT_EQ(sem->procCount, sem->refCount);
  ASSERT_EQ(i->sem16.size(), 1u);
  EXPECT_EQ(i->sem16[0], sem->index);
  const SharedMem* shm = nullptr;
  for (const auto& s : v.sharedMem)
    if (s.name == "/dev/shm/" + name_) shm = &s;
  ASSERT_TRUE(shm);
  EXPECT_EQ(shm->refCount, 1);
  ASSERT_EQ(i->sharedMem.size(), 1u);
  EXPECT_EQ(i->sharedMem[0], shm->handle);
  EXPECT_TRUE(p->sem16.empty());
  EXPECT_TRUE(p->sharedMem.empty());

  // What the kill service may rely on: the identity of every process written.
  EXPECT_EQ(lastreading::startTimeOf(parent), startTimeOf(parent));
  EXPECT_EQ(lastreading::startTimeOf(grandchild), startTimeOf(grandchild));
}

TEST_F(HostReading, AReadingThatDoesNotFitReportsOverflowAndChangesNothingRemembered) {
  hostReading();
  const int parent = group_->pidOf("parent");
  ASSERT_TRUE(lastreading::startTimeOf(parent));
  lastreading::forget();
  std::vector<unsigned char> small(1000);
  EXPECT_EQ(hostQuerySysState(small.data(), static_cast<ULONG>(small.size())), ERROR_BUFFER_OVERFLOW);
  EXPECT_FALSE(lastreading::startTimeOf(parent));
  EXPECT_EQ(hostQuerySysState(nullptr, 64000), ERROR_INVALID_PARAMETER);
}

std::vector<std::string> linesOf(const SysStateSnapshot& s) {
  std::vector<std::string> out;
  for (const IString& line : s.lines()) out.push_back(line.str());
  return out;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The line after `label`'s line, or "" when there is none.
std::string lineAfter(const std::vector<std::string>& lines, const std::string& label) {
  auto it = std::find(lines.begin(), lines.end(), label);
  return it == lines.end() || it + 1 == lines.end() ? "" : *(it + 1);
}

TEST_F(HostReading, TheSnapshotShowsTheHelpersAsTheProgramDoes) {
  SysStateSnapshot snapshot;
  ASSERT_TRUE(snapshot.isValid());
  const int parent = group_->pidOf("parent"), threads = group_->pidOf("threads"), ipc = group_->pidOf("ipc"),
            grandchild = group_->pidOf("sleep");
  const std::string exe = realPath(PROCREAD_HELPER);
  std::map<ULONG, ULONG> parentOf;
  for (const ProcTok& t : snapshot.procs()) {
    if (t.pid() == ULONG(parent) || t.pid() == ULONG(threads) || t.pid() == ULONG(ipc) || t.pid() == ULONG(grandchild)) {
      EXPECT_EQ(t.name().str(), exe) << t.pid();
      parentOf[t.pid()] = t.ppid();
    }
  }
  EXPECT_EQ(parentOf[parent], ULONG(getpid()));
  EXPECT_EQ(parentOf[threads], ULONG(parent));
  EXPECT_EQ(parentOf[ipc], ULONG(parent));
  EXPECT_EQ(parentOf[grandchild], ULONG(ipc));
  // Below the parents in the bag: the children under their parent's key.
  std::vector<ULONG> children;
  for (const ProcTok& t : snapshot.procs().withKey(parent)) children.push_back(t.pid());
  EXPECT_EQ(children, (std::vector<ULONG>{ULONG(threads), ULONG(ipc)}));

  snapshot.fillProcessSection(threads);
  auto lines = linesOf(snapshot);
  EXPECT_TRUE(contains(lines, "   name: " + exe));
  EXPECT_TRUE(contains(lines, "   # of threads: 4"));
  // libc among the libraries: the row after the count names its handle.
  auto dlls = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("   # of dlls: ", 0) == 0; });
  ASSERT_NE(dlls, lines.end());
  ASSERT_NE(dlls + 1, lines.end());
  const std::string row = *(dlls + 1);
  bool libc = false;
  for (std::size_t at = 6; at + 4 <= row.size(); at += 5) {
    ULONG h = std::stoul(row.substr(at, 4), nullptr, 16);
    libc |= snapshot.moduleName(h).str().find("/libc.so") != std::string::npos;
  }
  EXPECT_TRUE(libc) << row;

  // The semaphore and the shared-memory object in their sections, their
  // handles in the ipc process's lists.
  snapshot.fillSemaphoreSection();
  lines = linesOf(snapshot);
  auto sem = std::find(lines.begin(), lines.end(), "   name: /dev/shm/sem." + name_);
  ASSERT_NE(sem, lines.end());
  std::string semIndex = (sem - 1)->substr(std::string("   index: ").size());
  snapshot.fillSharedMemorySection();
  lines = linesOf(snapshot);
  auto shm = std::find(lines.begin(), lines.end(), "   name: /dev/shm/" + name_);
  ASSERT_NE(shm, lines.end());
  std::string shmHandle = (shm - 3)->substr(std::string("\n    handle: ").size());
  auto row16 = [](const std::string& hex) {
    USHORT h = static_cast<USHORT>(std::stoul(hex, nullptr, 16));
    return reportformat::handleRow(std::span<const USHORT>(&h, 1), reportformat::RowForm::separated).str();
  };
  snapshot.fillProcessSection(ipc);
  lines = linesOf(snapshot);
  EXPECT_EQ(lineAfter(lines, "   # of 16 bit sema: 1"), row16(semIndex));
  EXPECT_EQ(lineAfter(lines, "   # of shrmem: 1"), row16(shmHandle));
}

// The thread ids of a process, the main thread first.
std::vector<int> threadIdsOf(int pid) {
  std::vector<int> ids;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
    ids.push_back(std::stoi(e.path().filename()));
  std::sort(ids.begin(), ids.end());
  return ids;
}

const Process* readProcessOf(View& v, int pid) {
  APIRET rc = 1;
  v = decode(hostReading(&rc));
  EXPECT_EQ(rc, NO_ERROR);
  EXPECT_EQ(consistencyFault(v), "");
  return v.process(pid);
}

TEST(HostReadingThreads, AThreadThatHasEndedCountsForNoThreadThatIsLeft) {
  HelperGroup burnt({"burnt"}, 1);
  const int pid = burnt.pidOf("burnt");
  // The process as a whole has used more than a second: its ended thread's.
  ASSERT_GE(statField(pid, 14) + statField(pid, 15), static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK)));

  View v;
  const Process* p = readProcessOf(v, pid);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->threads.size(), 1u);
  EXPECT_EQ(p->threads[0].userTime, 0u);
  EXPECT_EQ(p->threads[0].systemTime, 0u);
}

TEST(HostReadingThreads, EachThreadShowsItsOwnSchedulingClassAndLevel) {
  HelperGroup group({"threads"}, 1);
  const int pid = group.pidOf("threads");
  std::vector<int> tids = threadIdsOf(pid);
  ASSERT_EQ(tids.size(), 4u);
  ASSERT_EQ(tids[0], pid);
  const bool root = geteuid() == 0;
  struct Change {
    std::size_t thread;
    bool needsRoot;
    int policy;  // -1: a nice value only
    int value;   // the nice value or the real-time priority
    ULONG priority;
  };
  const Change changes[] = {
      {0, false, -1, 5, 0x20B},
      {1, false, -1, 19, 0x200},
      {2, true, SCHED_FIFO, 99, 0x31F},
      {3, true, SCHED_IDLE, 0, 0x100},
      {0, true, -1, -12, 0x219},
  };
  std::map<std::size_t, ULONG> expected;
  for (const Change& c : changes) {
    if (c.needsRoot && !root) continue;
    const int tid = tids[c.thread];
    if (c.policy < 0) {
      // Without privileges a nice value can only be raised.
      if (!root && c.value < getpriority(PRIO_PROCESS, 0)) continue;
      ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(tid), c.value), 0) << c.value;
    } else {
      sched_param param{};
      param.sched_priority = c.value;
      ASSERT_EQ(sched_setscheduler(tid, c.policy, &param), 0) << c.policy;
    }
    expected[c.thread] = c.priority;
  }

  View v;
  const Process* p = readProcessOf(v, pid);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->threads.size(), 4u);
  for (auto [thread, priority] : expected) {
    EXPECT_EQ(p->threads[thread].tid, tids[thread]);
    EXPECT_EQ(p->threads[thread].priority, priority) << "thread " << thread;
  }
}

// The one-letter state of the thread `tid` of `pid`, '?' when it is gone.
char threadStateOf(int pid, int tid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

TEST(HostReadingThreads, AProcessWhoseMainThreadEndedRunsOnWithItsProgramAndLibraries) {
  HelperGroup group({"lonemain"}, 1);
  const int pid = group.pidOf("lonemain");
  for (int i = 0; i < 500 && threadStateOf(pid, pid) != 'Z'; ++i) usleep(10000);
  ASSERT_EQ(threadStateOf(pid, pid), 'Z') << "the main thread did not end";

  View v;
  const Process* p = readProcessOf(v, pid);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->state, 0u) << "a process with a running thread is not exiting";
  ASSERT_TRUE(v.module(p->moduleHandle));
  EXPECT_EQ(v.module(p->moduleHandle)->name, realPath(PROCREAD_HELPER));
  bool libc = false;
  for (USHORT h : p->libraries) libc |= v.module(h)->name.find("/libc.so") != std::string::npos;
  EXPECT_TRUE(libc) << "the libraries are read through the living thread";
  ASSERT_EQ(p->threads.size(), 2u);
  EXPECT_EQ(p->threads[0].tid, pid);
  EXPECT_EQ(p->threads[0].state, 0) << "the main thread has ended";
  EXPECT_EQ(p->threads[1].state, 2);
}

class HostReadingFiles : public ::testing::Test {
protected:
  void SetUp() override {
    char templ[] = "/tmp/procread_files_XXXXXX";
    ASSERT_TRUE(mkdtemp(templ));
    dir_ = templ;
    std::filesystem::permissions(dir_, std::filesystem::perms(0755));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string copyOf(const std::string& file, const std::string& name) {
    const std::string copy = (dir_ / name).string();
    std::filesystem::copy_file(file, copy);
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
    return copy;
  }

  std::filesystem::path dir_;
};

TEST_F(HostReadingFiles, AProgramWhoseFileWasDeletedKeepsItsSegmentsAndImports) {
  // As this user, and where the test runs as root, also as a user without
  // the privileges that open another process's mappings.
  std::vector<int> users{-1};
  if (geteuid() == 0) users.push_back(65534);
  for (int uid : users) {
    SCOPED_TRACE("user " + std::to_string(uid));
    const std::string copy = copyOf(PROCREAD_HELPER, "worker" + std::to_string(uid));
    HelperGroup worker({"sleep"}, 1, {.program = copy, .argv0 = "", .uid = uid});
    std::filesystem::remove(copy);

    std::vector<unsigned char> buffer = uid < 0 ? hostReading() : readingAsNobody(hostQuerySysState);
    View v = decode(buffer);
    ASSERT_EQ(consistencyFault(v), "");
    const Process* p = v.process(worker.pidOf("sleep"));
    ASSERT_TRUE(p);
    const Module* m = v.module(p->moduleHandle);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, copy + " (deleted)");
    EXPECT_GE(m->objectCount, 2u);
    bool importsLibc = false;
    for (USHORT h : m->imports) importsLibc |= v.module(h)->name.find("/libc.so") != std::string::npos;
    EXPECT_TRUE(importsLibc);
  }
}

TEST_F(HostReadingFiles, AProcessImportsTheDeletedLibraryItMapsNotTheOneThatReplacedIt) {
  // A library's mapping can only be opened with privileges.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to read another file's mapping";
  std::string libc;
  {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
      if (auto at = line.find('/'); at != std::string::npos && line.find("/libc.so.6") != std::string::npos) {
        libc = line.substr(at);
        break;
      }
  }
  ASSERT_FALSE(libc.empty());
  const std::string program = copyOf(PROCREAD_HELPER, "worker");
  const std::string library = copyOf(libc, "libc.so.6");
  HelperGroup worker({"LD_LIBRARY_PATH=" + dir_.string(), program, "sleep"}, 1, {.program = "/usr/bin/env", .argv0 = "", .uid = -1});
  std::filesystem::remove(library);

  View v;
  const Process* p = readProcessOf(v, worker.pidOf("sleep"));
  ASSERT_TRUE(p);
  const Module* old = nullptr;
  for (USHORT h : p->libraries)
    if (v.module(h)->name == library + " (deleted)") old = v.module(h);
  ASSERT_TRUE(old) << "the copy of libc is not among the libraries";
  EXPECT_GE(old->objectCount, 2u);
  const Module* m = v.module(p->moduleHandle);
  ASSERT_TRUE(m);
  std::vector<std::string> libcImports;
  for (USHORT h : m->imports)
    if (v.module(h)->name.find("/libc.so") != std::string::npos) libcImports.push_back(v.module(h)->name);
  EXPECT_EQ(libcImports, std::vector<std::string>{old->name});
}

TEST_F(HostReadingFiles, ALibraryWrittenOverWithItsOldTimeAndSizeIsReadAfresh) {
  // A file that keeps its inode, size and modification time but not its
  // contents (written over in place, or a new file that got the inode number
  // of a deleted one, and its times from cp -p): only the change time tells.
  const std::string library = copyOf(PROCREAD_HELPER, "libworker.so");
  auto before = hostreading::readElfInfo(library);
  ASSERT_TRUE(before->valid);
  ASSERT_TRUE(std::find(before->needed.begin(), before->needed.end(), "libc.so.6") != before->needed.end());
  struct stat old;
  ASSERT_EQ(stat(library.c_str(), &old), 0);

  std::string bytes;
  {
    std::ifstream in(library, std::ios::binary);
    bytes.assign((std::istreambuf_iterator<char>(in)), {});
  }
  const std::string needed("libc.so.6\0", 10);
  const std::size_t at = bytes.find(needed);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 3] = 'q';  // libq.so.6
  // The change time moves on in steps of the kernel's clock tick.
  usleep(20000);
  {
    std::ofstream out(library, std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const timespec times[2] = {old.st_atim, old.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, library.c_str(), times, 0), 0);
  struct stat now;
  ASSERT_EQ(stat(library.c_str(), &now), 0);
  ASSERT_EQ(now.st_ino, old.st_ino);
  ASSERT_EQ(now.st_size, old.st_size);
  ASSERT_EQ(now.st_mtim.tv_sec, old.st_mtim.tv_sec);
  ASSERT_EQ(now.st_mtim.tv_nsec, old.st_mtim.tv_nsec);

  auto after = hostreading::readElfInfo(library);
  EXPECT_TRUE(std::find(after->needed.begin(), after->needed.end(), "libq.so.6") != after->needed.end());
  EXPECT_TRUE(std::find(after->needed.begin(), after->needed.end(), "libc.so.6") == after->needed.end());
}

// A reading installed as the program's source, so that the snapshot shows
// it as the program does.
class InstalledBuffer {
public:
  explicit InstalledBuffer(std::vector<unsigned char> buffer) : buffer_(std::move(buffer)) {
    setSysStateSource([this](void* data, ULONG size) -> APIRET {
      if (size < buffer_.size()) return ERROR_BUFFER_OVERFLOW;
      std::memcpy(data, buffer_.data(), buffer_.size());
      return NO_ERROR;
    });
  }
  ~InstalledBuffer() { setSysStateSource({}); }
  InstalledBuffer(const InstalledBuffer&) = delete;
  InstalledBuffer& operator=(const InstalledBuffer&) = delete;

private:
  std::vector<unsigned char> buffer_;
};

bool printable(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

TEST(HostReadingNames, ControlCharactersOfNamesAndArgumentsReachTheReportAndTreeAsQuestionMarks) {
  // A zombie is named by its comm; another user's process that cannot be
  // read by its first argument. Both are chosen by whoever starts them.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string argv0;
    bool asNobody;
    std::string role;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"zombie", {"zombie", "bad\nname) x"}, "", false, "zombie", "[bad?name) x]"},
      {"first argument", {"sleep"}, "line1\nline2\x1b[2J\x7f\tend", true, "sleep", "line1?line2?[2J??end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only root can start a program that the user nobody cannot read.
    if (c.asNobody && geteuid() != 0) continue;
    HelperGroup helper(c.args, 1, {.program = PROCREAD_HELPER, .argv0 = c.argv0, .uid = -1});
    const int pid = helper.pidOf(c.role);
    std::vector<unsigned char> buffer = c.asNobody ? readingAsNobody(hostQuerySysState) : hostReading();
    ASSERT_FALSE(buffer.empty());
    View v = decode(buffer);
    ASSERT_EQ(consistencyFault(v), "");
    const Process* p = v.process(pid);
    ASSERT_TRUE(p);
    ASSERT_TRUE(v.module(p->moduleHandle));
    EXPECT_EQ(v.module(p->moduleHandle)->name, c.expected);
    for (const Module& m : v.modules) EXPECT_TRUE(printable(m.name)) << m.name;

    InstalledBuffer installed(std::move(buffer));
    SysStateSnapshot snapshot;
    ASSERT_TRUE(snapshot.isValid());
    bool inTree = false;
    for (const ProcTok& t : snapshot.procs())
      if (t.pid() == ULONG(pid)) inTree = t.name().str() == c.expected;
    EXPECT_TRUE(inTree) << "the tree's name of the process";
    snapshot.fillProcessSection(static_cast<ULONG>(pid));
    auto lines = linesOf(snapshot);
    EXPECT_TRUE(contains(lines, "   name: " + c.expected));
    for (const std::string& line : lines) EXPECT_TRUE(printable(line)) << line;
  }
}

TEST(HostReadingNames, AProgramThatCannotBeReadIsNamedByItsWholeFirstArgument) {
  // Only root can start a program that the user nobody cannot read.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to read as another user";
  const std::string name = "/opt/my tools/worker (v2)";
  HelperGroup worker({"sleep"}, 1, {.program = PROCREAD_HELPER, .argv0 = name, .uid = -1});
  auto buffer = readingAsNobody(hostQuerySysState);
  ASSERT_FALSE(buffer.empty());
  View v = decode(buffer);
  ASSERT_EQ(consistencyFault(v), "");
  const Process* p = v.process(worker.pidOf("sleep"));
  ASSERT_TRUE(p);
  ASSERT_TRUE(v.module(p->moduleHandle));
  EXPECT_EQ(v.module(p->moduleHandle)->name, name);
}

}  // namespace
