#pragma once
// Scans a /proc tree: which processes there are, and what the reading needs
// of each (its stat fields, its threads, its executable and mapped files).

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/mapsreader.h"
#include "platform/os/procfile.h"

namespace hostreading {

struct HostThread {
  int tid = 0;
  char state = '?';             // the one-letter state of stat
  long nice = 0;
  int policy = 0;               // the scheduling policy (SCHED_*)
  int rtPriority = 0;           // the real-time priority, 1..99, else 0
  std::uint64_t utimeTicks = 0;  // CPU time of this thread alone, in clock ticks
  std::uint64_t stimeTicks = 0;
};

struct HostProcess {
  int pid = 0;
  int ppid = 0;
  int session = 0;
  int ttyNr = 0;
  // The main thread's state, or that of the living thread the process was
  // read through when its main thread has ended.
  char state = '?';
  std::uint64_t startTime = 0;  // clock ticks since boot, field 22 of stat
  std::string comm;
  // The executable's path (readlink of exe); empty when it cannot be read
  // (a kernel thread, another user's process).
  std::string exePath;
  // The first argument of the command line (all of it up to its first NUL),
  // read only when exePath is empty.
  std::string argv0;
  std::vector<HostThread> threads;  // the main thread first, then in task order
  std::vector<MappedFile> mapped;   // empty when maps cannot be read
  // The process's folder, still open: its mapped files can be read through
  // it (map_files, exe) for as long as the process lives. For a process
  // whose main thread has ended it is the task folder of the living thread
  // that its executable and mapped files were read through.
  FileDescriptor dir;
};

// Limits on what one scan takes from the host.
constexpr std::size_t kMaxProcesses = 1u << 20;
constexpr std::size_t kMaxThreads = 65535;       // the width of threadCount
constexpr std::size_t kMaxStatFile = 4096;
constexpr std::size_t kMaxCmdline = 4096;
constexpr std::size_t kMaxMapsFile = 32u << 20;

// The paths of the files that one reading has met so far, by (device,
// inode): where the kernel can tell the files that a process maps without
// their paths, a path is only asked for once per file and reading.
using KnownPaths = std::unordered_map<FileId, std::string, FileIdHash>;

// The ids of the numeric entries of `procRoot`, ascending.
std::vector<int> listProcessIds(int procRootFd);

// Reads one process below `procRootFd`. Empty when it has gone (or its stat
// cannot be read at all): such a process is left out whole. Every thread,
// the main one too, is read from its own task entry: the process's own stat
// also counts the CPU time of threads that have ended.
std::optional<HostProcess> readProcess(int procRootFd, int pid, KnownPaths* known = nullptr);

}  // namespace hostreading
