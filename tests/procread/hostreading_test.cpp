// The reading of this host, checked against processes that the test starts:
// a parent with two children and a grandchild, one child with three extra
// threads, one with a POSIX shared-memory object and a named semaphore.

#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/resource.h>
#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <map>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/os/lastreading.h"
#include "snapshot/dosq.h"
#include "snapshot/reportformat.h"
#include "tests/procread/helpers.h"

using namespace procreadtest;

namespace {

std::string realPath(const char* p) {
  char buf[PATH_MAX];
  return realpath(p, buf) ? buf : p;
}

std::uint64_t startTimeOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) rest >> field;
  return std::stoull(field);
}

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
    // Class 2 in the high byte, 20 - nice in the low one; the helpers run at
    // the nice value of the test.
    const int nice = getpriority(PRIO_PROCESS, 0);
    EXPECT_EQ(t->threads[k].priority, 0x200u | static_cast<ULONG>(std::clamp(20 - nice, 0, 31)));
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

}  // namespace
