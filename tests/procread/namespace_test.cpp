// The reading of processes that live in namespaces of their own, made with
// unshare: another IPC namespace whose System V segment has the id of one of
// ours, and a pid namespace in which thread ids wrap.

#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/procread/helpers.h"

using namespace procreadtest;

namespace {

// Making namespaces, and setting the next ids in them, needs root.
bool canMakeNamespaces() { return geteuid() == 0; }

// One System V segment of this program's own IPC namespace, attached.
class OwnSegment {
public:
  explicit OwnSegment(key_t key) : id_(shmget(key, 4096, IPC_CREAT | IPC_EXCL | 0600)) {
    if (id_ >= 0) at_ = shmat(id_, nullptr, 0);
  }
  ~OwnSegment() {
    if (at_ != reinterpret_cast<void*>(-1)) shmdt(at_);
    if (id_ >= 0) shmctl(id_, IPC_RMID, nullptr);
  }
  OwnSegment(const OwnSegment&) = delete;
  OwnSegment& operator=(const OwnSegment&) = delete;

  bool attached() const { return at_ != reinterpret_cast<void*>(-1); }
  int id() const { return id_; }

private:
  int id_;
  void* at_ = reinterpret_cast<void*>(-1);
};

std::string hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

TEST(HostReadingNamespaces, ASegmentOfAnotherIpcNamespaceWithTheIdOfOursIsNotOurs) {
  if (!canMakeNamespaces()) GTEST_SKIP() << "needs root to make an IPC namespace and choose a segment id";
  const auto key = static_cast<key_t>(0x6b650000u | (static_cast<unsigned>(getpid()) & 0xFFFFu));
  OwnSegment ours(key);
  ASSERT_TRUE(ours.attached());
  // The helper attaches a segment of its own namespace, under the same id
  // and another key.
  const auto otherKey = static_cast<std::uint32_t>(key) ^ 0x00010000u;
  HelperGroup other({"--ipc", PROCREAD_HELPER, "sysvshm", std::to_string(ours.id()), hex(otherKey)}, 1,
                    {.program = "/usr/bin/unshare", .argv0 = "", .uid = -1});

  APIRET rc = 1;
  View v = decode(hostReading(&rc));
  ASSERT_EQ(rc, NO_ERROR);
  ASSERT_EQ(consistencyFault(v), "");
  const SharedMem* segment = nullptr;
  for (const auto& s : v.sharedMem)
    if (s.name == "SYSV" + hex(static_cast<std::uint32_t>(key))) segment = &s;
  ASSERT_TRUE(segment);
  const Process* self = v.process(getpid());
  const Process* stranger = v.process(other.pidOf("sysvshm"));
  ASSERT_TRUE(self && stranger);
  EXPECT_EQ(self->sharedMem, std::vector<USHORT>{segment->handle});
  EXPECT_TRUE(stranger->sharedMem.empty()) << "the other namespace's segment was taken for ours";
}

TEST(HostReadingNamespaces, ThreadsKeepTheOrderInWhichTheyWereMadeWhenTheirIdsWrap) {
  if (!canMakeNamespaces()) GTEST_SKIP() << "needs root to make a pid namespace and choose its next id";
  HelperGroup wrapped({"--pid", "--fork", "--kill-child", "--mount-proc", PROCREAD_HELPER, "wrapthreads"}, 1,
                      {.program = "/usr/bin/unshare", .argv0 = "", .uid = -1});
  // The reading as the namespace sees it: through its own /proc.
  const std::string proc = "/proc/" + std::to_string(wrapped.pid()) + "/root/proc";
  std::vector<unsigned char> buffer(1 << 20);
  ASSERT_EQ(hostQuerySysStateAt(proc, "/dev/shm", buffer.data(), static_cast<ULONG>(buffer.size())), NO_ERROR);
  View v = decode(buffer);
  ASSERT_EQ(consistencyFault(v), "");
  const Process* p = v.process(1);
  ASSERT_TRUE(p);
  std::vector<USHORT> tids, slots;
  for (const Thread& t : p->threads) {
    tids.push_back(t.tid);
    slots.push_back(t.slot);
  }
  EXPECT_EQ(tids, (std::vector<USHORT>{1, 501, 101}));
  EXPECT_EQ(slots, (std::vector<USHORT>{1, 2, 3}));
}

}  // namespace
