#include "platform/os/procscan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <charconv>
#include <string_view>
#include <unordered_set>

#include "platform/os/procfile.h"
#include "platform/os/procstat.h"

namespace hostreading {
namespace {

// A decimal entry name such as "1234"; anything else gives -1.
int parseId(const char* name) {
  int value = 0;
  const char* end = name;
  while (*end) ++end;
  if (end == name || end - name > 9) return -1;
  auto [ptr, ec] = std::from_chars(name, end, value);
  if (ec != std::errc() || ptr != end || value <= 0) return -1;
  return value;
}

// The numeric entries of the folder `dirfd`, in the order the folder lists
// them, each once.
std::vector<int> listIds(int dirfd, std::size_t cap) {
  std::vector<int> ids;
  std::unordered_set<int> seen;
  int fd = ::dup(dirfd);
  if (fd < 0) return ids;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return ids;
  }
  ::rewinddir(dir);
  while (dirent* e = ::readdir(dir)) {
    int id = parseId(e->d_name);
    // A folder that changes while it is listed may name an entry twice.
    if (id > 0 && seen.insert(id).second) ids.push_back(id);
    if (ids.size() >= cap) break;
  }
  ::closedir(dir);
  return ids;
}

HostThread threadFrom(int tid, const StatFields& f) {
  HostThread t;
  t.tid = tid;
  t.state = f.state;
  t.nice = static_cast<long>(f.nice);
  t.policy = static_cast<int>(std::clamp(f.policy, 0LL, 255LL));
  t.rtPriority = static_cast<int>(std::clamp(f.rtPriority, 0LL, 99LL));
  t.utimeTicks = f.utime;
  t.stimeTicks = f.stime;
  return t;
}

// The kernel's query of one mapping of a process (PROCMAP_QUERY of
// linux/fs.h, Linux 6.11 and later), declared here because this host's
// headers may predate it. It tells the files that a process maps without
// formatting every line of maps, which is most of the cost of a reading.
struct MapQuery {
  std::uint64_t size;
  std::uint64_t queryFlags;
  std::uint64_t queryAddr;
  std::uint64_t vmaStart;
  std::uint64_t vmaEnd;
  std::uint64_t vmaFlags;
  std::uint64_t vmaPageSize;
  std::uint64_t vmaOffset;
  std::uint64_t inode;
  std::uint32_t devMajor;
  std::uint32_t devMinor;
  std::uint32_t vmaNameSize;
  std::uint32_t buildIdSize;
  std::uint64_t vmaNameAddr;
  std::uint64_t buildIdAddr;
};
static_assert(sizeof(MapQuery) == 104);
constexpr unsigned long kMapQueryIoctl = _IOWR('f', 17, MapQuery);
constexpr std::uint64_t kQueryExecutable = 0x04;
constexpr std::uint64_t kQueryShared = 0x08;
constexpr std::uint64_t kQueryCoveringOrNext = 0x10;
constexpr std::uint64_t kQueryFileBacked = 0x20;
// The most mappings looked at per kind and process.
constexpr std::size_t kMaxQueriedMappings = 1u << 16;

// The distinct files of the code mappings and the shared mappings of the
// process whose maps file is open on `fd`. Returns 0, ENOTTY or EINVAL when
// the kernel (or a fake tree's plain file) does not answer the query, or the
// errno of the failure (ESRCH: the process has no memory map, or no more).
int queryMaps(int fd, KnownPaths& known, std::vector<MappedFile>& out) {
  std::unordered_map<FileId, std::size_t, FileIdHash> seen;
  char name[PATH_MAX];
  for (std::uint64_t kind : {kQueryExecutable, kQueryShared}) {
    std::uint64_t addr = 0;
    for (std::size_t n = 0; n < kMaxQueriedMappings; ++n) {
      MapQuery q{};
      q.size = sizeof q;
      q.queryFlags = kQueryCoveringOrNext | kQueryFileBacked | kind;
      q.queryAddr = addr;
      if (::ioctl(fd, kMapQueryIoctl, &q) != 0) {
        if (errno == ENOENT) break;  // no further mapping of that kind
        return errno;
      }
      if (q.vmaEnd <= addr) break;  // the walk must move on
      addr = q.vmaEnd;
      FileId id{makedev(q.devMajor, q.devMinor), q.inode};
      if (id.ino == 0) continue;
      bool exec = (q.vmaFlags & kQueryExecutable) != 0;
      if (auto it = seen.find(id); it != seen.end()) {
        if (exec) out[it->second].executable = true;
        continue;
      }
      std::string text;
      if (auto path = known.find(id); path != known.end()) {
        text = path->second;
      } else {
        // The path of a file not met before in this reading.
        MapQuery named{};
        named.size = sizeof named;
        named.queryFlags = kQueryFileBacked;
        named.queryAddr = q.vmaStart;
        named.vmaNameAddr = reinterpret_cast<std::uintptr_t>(name);
        named.vmaNameSize = sizeof name;
        if (::ioctl(fd, kMapQueryIoctl, &named) != 0 || named.vmaNameSize == 0) continue;
        text.assign(name, strnlen(name, sizeof name));
        if (text.empty() || text.front() != '/') continue;
        // A System V segment is named by its id as the inode, and a segment
        // of another IPC namespace may have the same id under another key:
        // its name is asked for in every process.
        if (!text.starts_with("/SYSV")) known.emplace(id, text);
      }
      if (out.size() >= kMaxMappedFiles) break;
      seen.emplace(id, out.size());
      out.push_back(MappedFile{id, std::move(text), exec, q.vmaStart, q.vmaEnd});
    }
  }
  return 0;
}

// The mapped files of the process of `dir`: by the kernel's query where it
// answers, else from the text of maps. Returns 0 or the errno of the failure.
int readMappedFiles(int dir, KnownPaths& known, std::vector<MappedFile>& out) {
  out.clear();
  int fd = ::openat(dir, "maps", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = queryMaps(fd, known, out);
  ::close(fd);
  // ESRCH: a process without memory of its own (a kernel thread, a
  // zombie) or one that has just ended; its text then tells which.
  if (err != ENOTTY && err != EINVAL && err != ESRCH) return err;
  out.clear();
  std::string text;
  err = readFileAt(dir, "maps", text, kMaxMapsFile);
  if (err == 0) out = parseMaps(text);
  return err;
}

int toInt(long long v) { return v < 0 || v > 0x7FFFFFFF ? 0 : static_cast<int>(v); }

}  // namespace

std::vector<int> listProcessIds(int procRootFd) {
  std::vector<int> ids = listIds(procRootFd, kMaxProcesses);
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::optional<HostProcess> readProcess(int procRootFd, int pid, KnownPaths* known) {
  KnownPaths local;
  if (!known) known = &local;
  char name[16];
  std::snprintf(name, sizeof name, "%d", pid);
  // Every later file is opened through this descriptor: once the process has
  // ended they all fail, even when a new process takes the same id.
  FileDescriptor dir = openDirAt(procRootFd, name);
  if (!dir.valid()) return std::nullopt;

  // The main thread's stat tells all that the process's own stat would, and
  // the CPU time of that thread alone.
  char mainStat[40];
  std::snprintf(mainStat, sizeof mainStat, "task/%d/stat", pid);
  std::string text;
  StatFields stat;
  if (readFileAt(dir.get(), mainStat, text, kMaxStatFile) != 0 || !parseStat(text, stat) || stat.pid != pid)
    return std::nullopt;

  HostProcess p;
  p.pid = pid;
  p.ppid = toInt(stat.ppid);
  p.session = toInt(stat.session);
  p.ttyNr = static_cast<int>(stat.ttyNr);
  p.state = stat.state;
  p.startTime = stat.startTime;
  p.comm = std::move(stat.comm);
  p.threads.push_back(threadFrom(pid, stat));

  // The other threads, in the order the task folder lists them: the order
  // in which they were made, also once thread ids have wrapped. A main
  // thread that has ended stays in the folder as long as any other thread
  // runs.
  FileDescriptor task;
  if (stat.numThreads > 1) {
    task = openDirAt(dir.get(), "task");
    if (task.valid()) {
      StatFields ts;
      char tstat[32];
      for (int tid : listIds(task.get(), kMaxThreads + 1)) {
        if (p.threads.size() >= kMaxThreads) break;
        if (tid == pid) continue;
        std::snprintf(tstat, sizeof tstat, "%d/stat", tid);
        // A thread that ended meanwhile is simply not there.
        if (readFileAt(task.get(), tstat, text, kMaxStatFile) != 0 || !parseStat(text, ts) || ts.pid != tid) continue;
        p.threads.push_back(threadFrom(tid, ts));
      }
    } else if (isGone(errno)) {
      return std::nullopt;
    }
  }

  // The executable and the mapped files, read through the process's folder.
  // A main thread that has ended (pthread_exit in main) has given up the
  // process's memory, so its folder shows neither; a process that still has
  // a living thread is read through that thread's folder instead, and takes
  // that thread's state: it is not exiting.
  auto ended = [](char state) { return state == 'Z' || state == 'X'; };
  int err = ENOENT;
  auto readMemory = [&](int from) {
    // Another user's process refuses both (EACCES): it then stands in the
    // reading without them.
    if (readLinkAt(from, "exe", p.exePath) != 0) p.exePath.clear();
    err = readMappedFiles(from, *known, p.mapped);
  };
  bool readThroughThread = false;
  if (ended(p.state) && task.valid()) {
    char tid[16];
    for (std::size_t i = 1; i < p.threads.size() && !readThroughThread; ++i) {
      if (ended(p.threads[i].state)) continue;
      std::snprintf(tid, sizeof tid, "%d", p.threads[i].tid);
      FileDescriptor living = openDirAt(task.get(), tid);
      if (!living.valid()) continue;
      readMemory(living.get());
      // A thread that ended meanwhile leaves the next one to try.
      if (isGone(err)) continue;
      p.state = p.threads[i].state;
      dir = std::move(living);
      readThroughThread = true;
    }
  }
  if (!readThroughThread) readMemory(dir.get());
  // A real process always has a maps file: its absence, like ESRCH, means
  // that the process has ended. EACCES (another user's process) leaves it
  // without mapped files.
  if (isGone(err)) return std::nullopt;
  if (p.exePath.empty()) {
    // The first argument whole: a program's path may hold blanks.
    if (readFileAt(dir.get(), "cmdline", text, kMaxCmdline) == 0) p.argv0 = text.substr(0, text.find('\0'));
  }
  p.dir = std::move(dir);
  return p;
}

}  // namespace hostreading
