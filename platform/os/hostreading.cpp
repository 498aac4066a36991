#include "platform/os/hostreading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/os/elfreader.h"
#include "platform/os/ipcreader.h"
#include "platform/os/lastreading.h"
#include "platform/os/layoutwriter.h"
#include "platform/os/procfile.h"
#include "platform/os/procscan.h"

namespace hostreading {
namespace {

constexpr int kMaxId16 = 0xFFFF;

USHORT clamp16(std::size_t v) { return static_cast<USHORT>(std::min<std::size_t>(v, 0xFFFF)); }

// The module records of one reading: one per distinct mapped executable or
// shared object, keyed by (device, inode), and one per name for processes
// whose executable cannot be read. Handles are 1, 2, ... in order of
// discovery; past 65535 modules no further handle is given (0: none).
class ModuleTable {
public:
  // The module of a file that the process of the folder `procDir` maps.
  USHORT forFile(int procDir, const MappedFile& file, bool isExecutable) {
    auto it = byFile_.find(file.id);
    if (it != byFile_.end()) return it->second;
    USHORT h = add(file.path);
    if (h) {
      byFile_.emplace(file.id, h);
      // The path is the one that the process sees; it is read here in this
      // program's own file system view, which is the same for every process
      // outside a container, and otherwise through the process's mapping.
      elf_.back() = readMappedElfInfo(procDir, file, isExecutable);
      unresolved_.push_back(h);
    }
    return h;
  }

  USHORT forName(const std::string& name) {
    auto it = byName_.find(name);
    if (it != byName_.end()) return it->second;
    USHORT h = add(name);
    if (h) byName_.emplace(name, h);
    return h;
  }

  // Gives the modules that the process just read brought into the reading
  // their segment counts and imports. `handles` are that process's modules,
  // its executable first; a needed library resolves to the first of them
  // whose soname, or else whose file name, is the needed name, so that a
  // process still mapping a library replaced since imports the one it maps.
  // A needed name that none of them matches is left out.
  void resolve(const std::vector<USHORT>& handles) {
    if (unresolved_.empty()) return;
    std::unordered_map<std::string_view, USHORT> bySoname, byBaseName;
    for (USHORT h : handles) {
      const auto& elf = elf_[h - 1];
      if (!elf) continue;
      if (!elf->soname.empty()) bySoname.try_emplace(elf->soname, h);
      byBaseName.try_emplace(baseName(modules_[h - 1].name), h);
    }
    for (USHORT h : unresolved_) {
      const auto& elf = elf_[h - 1];
      if (!elf || !elf->valid) continue;
      LayoutModule& m = modules_[h - 1];
      // objectCount: the file's loadable (PT_LOAD) segments.
      m.objectCount = elf->loadSegments;
      for (const std::string& needed : elf->needed) {
        auto it = bySoname.find(needed);
        if (it == bySoname.end()) it = byBaseName.find(needed);
        if (it == byBaseName.end() || it->second == h) continue;
        m.importHandles.push_back(it->second);
      }
    }
    unresolved_.clear();
  }

  std::vector<LayoutModule> finish() { return std::move(modules_); }

private:
  // The file name of a module's path, without the mark of a deleted file.
  static std::string_view baseName(std::string_view path) {
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted)) path.remove_suffix(deleted.size());
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
  }

  USHORT add(const std::string& name) {
    if (modules_.size() >= 0xFFFF) return 0;
    LayoutModule m;
    m.handle = static_cast<USHORT>(modules_.size() + 1);
    // type: 1 for every module of this host (there is one kind of module).
    m.type = 1;
    m.name = name;
    modules_.push_back(std::move(m));
    elf_.emplace_back();
    return modules_.back().handle;
  }

  std::vector<LayoutModule> modules_;
  std::vector<std::shared_ptr<const ElfInfo>> elf_;  // null for named modules
  std::vector<USHORT> unresolved_;                   // file modules not yet resolved
  std::unordered_map<FileId, USHORT, FileIdHash> byFile_;
  std::unordered_map<std::string, USHORT> byName_;
};

// The semaphores and shared-memory objects of one reading, and which of
// them each process maps.
class IpcTable {
public:
  IpcTable(int procRootFd, const std::string& devShmRoot) {
    PosixObjects posix = readPosixObjects(devShmRoot);
    for (auto& s : posix.semaphores) add(sems_, &semByFile_, s.id, std::move(s.name), 0);
    for (const auto& s : readSysvSem(procRootFd)) add(sems_, nullptr, {}, sysvName(s.key), 0);
    for (auto& s : posix.sharedMemory) add(shms_, &shmByFile_, s.id, std::move(s.name), 0);
    for (const auto& s : readSysvShm(procRootFd)) {
      std::size_t i = add(shms_, nullptr, {}, sysvName(s.key), s.id <= 0xFFFF ? s.id : 0);
      if (i == kNone) continue;
      shms_[i].refCount = s.attachCount;
      shms_[i].key = s.key;
      shmBySysvId_.emplace(s.id, i);
    }
  }

  // Adds the handles of what `mapped` maps to the process's lists and counts
  // the process as a user of each.
  void collect(const std::vector<MappedFile>& mapped, LayoutProcess& p) {
    for (const MappedFile& f : mapped) {
      if (auto it = semByFile_.find(f.id); it != semByFile_.end()) {
        if (p.sem16Handles.size() < 0xFFFF) p.sem16Handles.push_back(sems_[it->second].handle);
        ++sems_[it->second].refCount;
      } else if (auto it2 = shmByFile_.find(f.id); it2 != shmByFile_.end()) {
        if (p.sharedMemHandles.size() < 0xFFFF) p.sharedMemHandles.push_back(shms_[it2->second].handle);
        ++shms_[it2->second].refCount;
      } else if (std::optional<std::uint32_t> key = sysvKeyOf(f.path)) {
        // An attached System V segment: maps gives its id as the inode and
        // its key in the name. A process of another IPC namespace has
        // segments of its own with the same ids, so both must match.
        auto it3 = shmBySysvId_.find(static_cast<std::uint32_t>(f.id.ino));
        if (it3 != shmBySysvId_.end() && f.id.ino <= 0xFFFFFFFFu && shms_[it3->second].key == *key &&
            p.sharedMemHandles.size() < 0xFFFF)
          p.sharedMemHandles.push_back(shms_[it3->second].handle);
      }
    }
  }

  // semaphore records: index 1, 2, ...; refCount and procCount the number of
  // processes that map it (a System V set is not seen in maps and counts
  // 0); flags 0. Shared-memory records: handle 1, 2, ...; selector the System
  // V id where it fits 16 bits, else 0; refCount the number of mapping
  // processes (POSIX) or the attach count (System V).
  std::vector<LayoutSemaphore> semaphores() const {
    std::vector<LayoutSemaphore> out;
    for (const auto& s : sems_)
      out.push_back({clamp16(s.refCount), 0, static_cast<UCHAR>(std::min<std::size_t>(s.refCount, 255)), s.handle,
                     s.name});
    return out;
  }
  std::vector<LayoutSharedMem> sharedMem() const {
    std::vector<LayoutSharedMem> out;
    for (const auto& s : shms_) out.push_back({s.handle, s.selector, clamp16(s.refCount), s.name});
    return out;
  }

private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Entry {
    USHORT handle;
    USHORT selector;
    std::string name;
    std::size_t refCount;
    std::uint32_t key = 0;  // of a System V segment
  };

  // The key of a System V segment's mapping, named "/SYSVkkkkkkkk" (eight
  // hex digits) and " (deleted)"; nothing for any other name.
  static std::optional<std::uint32_t> sysvKeyOf(std::string_view path) {
    constexpr std::string_view prefix = "/SYSV";
    if (!path.starts_with(prefix) || path.size() < prefix.size() + 8) return std::nullopt;
    std::string_view digits = path.substr(prefix.size(), 8);
    std::string_view rest = path.substr(prefix.size() + 8);
    if (!rest.empty() && rest != " (deleted)") return std::nullopt;
    std::uint32_t key = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), key, 16);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return key;
  }

  static std::string sysvName(std::uint32_t key) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "SYSV%08x", key);
    return buf;
  }

  static std::size_t add(std::vector<Entry>& list, std::unordered_map<FileId, std::size_t, FileIdHash>* byFile,
                         FileId id, std::string name, std::uint32_t selector) {
    if (list.size() >= 0xFFFF) return kNone;
    list.push_back({static_cast<USHORT>(list.size() + 1), static_cast<USHORT>(selector), std::move(name), 0});
    if (byFile) byFile->emplace(id, list.size() - 1);
    return list.size() - 1;
  }

  std::vector<Entry> sems_, shms_;
  std::unordered_map<FileId, std::size_t, FileIdHash> semByFile_, shmByFile_;
  std::unordered_map<std::uint32_t, std::size_t> shmBySysvId_;
};

ULONG seconds(std::uint64_t ticks, long hz) {
  return static_cast<ULONG>(std::min<std::uint64_t>(ticks / static_cast<std::uint64_t>(hz), 0xFFFFFFFFu));
}

// Thread state: 5 running, 2 sleeping or waiting, 3 stopped, 0 otherwise
// (a zombie or dead thread).
UCHAR threadState(char s) {
  switch (s) {
    case 'R': return 5;
    case 'S': case 'D': case 'I': case 'W': case 'P': case 'K': return 2;
    case 'T': case 't': return 3;
    default: return 0;
  }
}

// priority: the class in the high byte, the level (0..31) in the low one.
// Class 1 (idle time) for SCHED_IDLE; class 3 (time critical) for the
// real-time policies, from 0 at priority 1 to 31 at 99, and 31 for
// SCHED_DEADLINE, which runs before them; class 2 (regular) for the others,
// from 0 at nice 19 to 31 at nice -20.
ULONG priorityOf(const HostThread& t) {
  constexpr int kFifo = 1, kRoundRobin = 2, kIdle = 5, kDeadline = 6;
  switch (t.policy) {
    case kIdle: return 0x100;
    case kFifo:
    case kRoundRobin: {
      // round(rt_priority * 31 / 99), in integers.
      long rt = std::clamp(t.rtPriority, 0, 99);
      return 0x300u | static_cast<ULONG>((62 * rt + 99) / 198);
    }
    case kDeadline: return 0x31F;
    default: {
      // round((19 - nice) * 31 / 39), in integers.
      long steps = 19 - std::clamp(t.nice, -20L, 19L);
      return 0x200u | static_cast<ULONG>((62 * steps + 39) / 78);
    }
  }
}

LayoutProcess layoutOf(const HostProcess& hp, long hz) {
  LayoutProcess p;
  p.pid = static_cast<USHORT>(hp.pid);
  // ppid: 0 for a parent whose id does not fit, as Linux itself shows a
  // parent outside the caller's view.
  p.ppid = hp.ppid > kMaxId16 ? 0 : static_cast<USHORT>(hp.ppid);
  // type: 2 with a controlling terminal, 4 (detached) without.
  p.type = hp.ttyNr == 0 ? 4 : 2;
  // state: 0x02 for a process that is exiting (a zombie), else 0.
  p.state = hp.state == 'Z' || hp.state == 'X' ? 0x02 : 0;
  // sessionId: the host session id, as getsid gives it.
  p.sessionId = static_cast<ULONG>(hp.session);
  USHORT slot = 0;
  for (const HostThread& t : hp.threads) {
    LayoutThread lt;
    // tid: the host thread id; 0 where it does not fit 16 bits.
    lt.tid = t.tid <= kMaxId16 ? static_cast<USHORT>(t.tid) : 0;
    // slot: the thread's ordinal in its process, 1 for the main thread.
    lt.slot = ++slot;
    // sleepId: this host has no such thing; 0.
    lt.sleepId = 0;
    lt.priority = priorityOf(t);
    lt.systemTime = seconds(t.stimeTicks, hz);
    lt.userTime = seconds(t.utimeTicks, hz);
    lt.state = threadState(t.state);
    p.threads.push_back(lt);
  }
  return p;
}

struct Gathered {
  LayoutReading layout;
  std::unordered_map<int, lastreading::StartTime> startTimes;
};

bool gather(const std::string& procRoot, const std::string& devShmRoot, Gathered& out) {
  FileDescriptor root = openDirAt(AT_FDCWD, procRoot.c_str());
  if (!root.valid()) return false;
  const long hz = std::max(1L, ::sysconf(_SC_CLK_TCK));

  IpcTable ipc(root.get(), devShmRoot);
  ModuleTable modules;
  KnownPaths known;
  for (int pid : listProcessIds(root.get())) {
    // An id that does not fit the 16-bit field is never truncated: the
    // process is left out.
    if (pid > kMaxId16) continue;
    std::optional<HostProcess> hp = readProcess(root.get(), pid, &known);
    if (!hp) continue;

    LayoutProcess p = layoutOf(*hp, hz);
    const int dir = hp->dir.get();
    // moduleHandle: the module of the executable; the executable is the
    // mapped file of that path, or else the file the path names.
    const MappedFile* exe = nullptr;
    if (!hp->exePath.empty()) {
      for (const MappedFile& f : hp->mapped)
        if (f.path == hp->exePath) {
          exe = &f;
          break;
        }
      if (exe) {
        p.moduleHandle = modules.forFile(dir, *exe, true);
      } else {
        struct stat st;
        if (::stat(hp->exePath.c_str(), &st) == 0)
          p.moduleHandle = modules.forFile(
              dir, MappedFile{FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}, hp->exePath},
              true);
        else
          p.moduleHandle = modules.forName(hp->exePath);
      }
    } else {
      // No readable executable (a kernel thread, another user's process): a
      // module named by the command line's first argument, or "[comm]".
      p.moduleHandle = modules.forName(hp->argv0.empty() ? "[" + hp->comm + "]" : hp->argv0);
    }
    // libraryHandles: every other mapped file that holds code.
    std::vector<USHORT> own;
    if (p.moduleHandle) own.push_back(p.moduleHandle);
    for (const MappedFile& f : hp->mapped) {
      if (!f.executable || &f == exe) continue;
      USHORT h = modules.forFile(dir, f, false);
      if (h && h != p.moduleHandle && p.libraryHandles.size() < 0xFFFF) p.libraryHandles.push_back(h);
      if (h) own.push_back(h);
    }
    modules.resolve(own);
    ipc.collect(hp->mapped, p);
    out.startTimes.emplace(hp->pid, hp->startTime);
    out.layout.processes.push_back(std::move(p));
  }
  out.layout.modules = modules.finish();
  out.layout.semaphores = ipc.semaphores();
  out.layout.sharedMem = ipc.sharedMem();
  return true;
}

// A reading that did not fit. A caller answers 111 by asking again at once
// with a larger buffer; that second call is given this same reading instead
// of a whole new scan of the host, as long as it comes within a moment.
struct Pending {
  bool valid = false;
  std::string procRoot, devShmRoot;
  std::chrono::steady_clock::time_point takenAt;
  Gathered reading;
};
constexpr auto kPendingLifetime = std::chrono::milliseconds(500);

// The program has one thread; tests take readings from theirs one at a time.
std::mutex pendingMutex;
Pending& pending() {
  static Pending p;
  return p;
}

APIRET query(const std::string& procRoot, const std::string& devShmRoot, void* buffer, ULONG size,
             bool remember) {
  if (!buffer) return ERROR_INVALID_PARAMETER;
  Gathered g;
  bool reused = false;
  {
    std::lock_guard lock(pendingMutex);
    Pending& p = pending();
    if (p.valid && p.procRoot == procRoot && p.devShmRoot == devShmRoot &&
        std::chrono::steady_clock::now() - p.takenAt < kPendingLifetime) {
      g = std::move(p.reading);
      reused = true;
    }
    p.valid = false;
  }
  // A process tree that cannot be opened at all gives no reading.
  if (!reused && !gather(procRoot, devShmRoot, g)) return ERROR_ACCESS_DENIED;
  auto takenAt = std::chrono::steady_clock::now();
  APIRET rc = writeLayout(g.layout, buffer, size);
  if (rc == ERROR_BUFFER_OVERFLOW) {
    std::lock_guard lock(pendingMutex);
    Pending& p = pending();
    if (!reused) p.takenAt = takenAt;
    p.procRoot = procRoot;
    p.devShmRoot = devShmRoot;
    p.reading = std::move(g);
    p.valid = true;
    return rc;
  }
  if (rc == NO_ERROR && remember) lastreading::remember(std::move(g.startTimes));
  return rc;
}

}  // namespace
}  // namespace hostreading

APIRET hostQuerySysState(void* buffer, ULONG size) {
  return hostreading::query("/proc", "/dev/shm", buffer, size, true);
}

APIRET hostQuerySysStateAt(const std::string& procRoot, const std::string& devShmRoot, void* buffer, ULONG size) {
  return hostreading::query(procRoot, devShmRoot, buffer, size, false);
}
