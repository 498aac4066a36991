#include "platform/os/procscan.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>

#include "platform/os/procfile.h"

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

std::vector<int> listIds(int dirfd, std::size_t cap) {
  std::vector<int> ids;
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
    if (id > 0) ids.push_back(id);
    if (ids.size() >= cap) break;
  }
  ::closedir(dir);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// The fields of a stat line that the reading uses.
struct StatFields {
  int pid = 0;
  std::string comm;
  char state = '?';
  long long ppid = 0, session = 0, ttyNr = 0;
  std::uint64_t utime = 0, stime = 0, startTime = 0;
  long long nice = 0, numThreads = 0;
};

// "pid (comm) state ppid pgrp session tty_nr ...": the name may hold blanks
// and parentheses, so it runs to the last ')'.
bool parseStat(std::string_view text, StatFields& out) {
  std::size_t open = text.find('(');
  std::size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  {
    std::string_view head = text.substr(0, open);
    while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
    auto [p, ec] = std::from_chars(head.data(), head.data() + head.size(), out.pid);
    if (ec != std::errc() || p != head.data() + head.size()) return false;
  }
  out.comm.assign(text.substr(open + 1, close - open - 1));
  std::string_view rest = text.substr(close + 1);
  // Fields from 3 (state) on, split at blanks.
  long long numbers[23] = {};
  int field = 3;
  while (!rest.empty() && field <= 22) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\n')) rest.remove_prefix(1);
    std::size_t end = rest.find_first_of(" \n");
    std::string_view word = rest.substr(0, end);
    if (word.empty()) break;
    if (field == 3) {
      out.state = word.front();
    } else {
      long long v = 0;
      auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
      if (ec != std::errc()) return false;
      numbers[field] = v;
    }
    rest.remove_prefix(word.size());
    ++field;
  }
  if (field <= 22) return false;
  auto u = [](long long v) { return v < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(v); };
  out.ppid = numbers[4];
  out.session = numbers[6];
  out.ttyNr = numbers[7];
  out.utime = u(numbers[14]);
  out.stime = u(numbers[15]);
  out.nice = numbers[19];
  out.numThreads = numbers[20];
  out.startTime = u(numbers[22]);
  return true;
}

HostThread threadFrom(int tid, const StatFields& f) {
  HostThread t;
  t.tid = tid;
  t.state = f.state;
  t.nice = static_cast<long>(f.nice);
  t.utimeTicks = f.utime;
  t.stimeTicks = f.stime;
  return t;
}

int toInt(long long v) { return v < 0 || v > 0x7FFFFFFF ? 0 : static_cast<int>(v); }

}  // namespace

std::vector<int> listProcessIds(int procRootFd) { return listIds(procRootFd, kMaxProcesses); }

std::optional<HostProcess> readProcess(int procRootFd, int pid) {
  char name[16];
  auto [end, ec] = std::to_chars(name, name + sizeof name - 1, pid);
  if (ec != std::errc()) return std::nullopt;
  *end = '\0';
  // Every later file is opened through this descriptor: once the process has
  // ended they all fail, even when a new process takes the same id.
  DirFd dir = openDirAt(procRootFd, name);
  if (!dir.valid()) return std::nullopt;

  std::string text;
  StatFields stat;
  if (readFileAt(dir.get(), "stat", text, kMaxStatFile) != 0 || !parseStat(text, stat) || stat.pid != pid)
    return std::nullopt;

  HostProcess p;
  p.pid = pid;
  p.ppid = toInt(stat.ppid);
  p.session = toInt(stat.session);
  p.ttyNr = static_cast<int>(stat.ttyNr);
  p.state = stat.state;
  p.startTime = stat.startTime;
  p.comm = std::move(stat.comm);

  // Threads. A process with one thread needs no look into task/: its stat is
  // that of its only thread.
  if (stat.numThreads == 1) {
    p.threads.push_back(threadFrom(pid, stat));
  } else {
    DirFd task = openDirAt(dir.get(), "task");
    if (task.valid()) {
      StatFields ts;
      for (int tid : listIds(task.get(), kMaxThreads + 1)) {
        if (p.threads.size() >= kMaxThreads) break;
        char tname[16];
        auto [tend, tec] = std::to_chars(tname, tname + sizeof tname - 1, tid);
        if (tec != std::errc()) continue;
        *tend = '\0';
        DirFd tdir = openDirAt(task.get(), tname);
        // A thread that ended meanwhile is simply not there.
        if (!tdir.valid() || readFileAt(tdir.get(), "stat", text, kMaxStatFile) != 0 || !parseStat(text, ts))
          continue;
        p.threads.push_back(threadFrom(tid, ts));
      }
      // The main thread (tid = pid) comes first, the others in task order.
      auto main = std::find_if(p.threads.begin(), p.threads.end(), [&](const HostThread& t) { return t.tid == pid; });
      if (main != p.threads.end()) std::rotate(p.threads.begin(), main, main + 1);
    } else if (isGone(errno)) {
      return std::nullopt;
    }
    if (p.threads.empty()) p.threads.push_back(threadFrom(pid, stat));
  }

  // The executable and the mapped files. Another user's process refuses both
  // (EACCES): it then stands in the reading without them.
  int err = readLinkAt(dir.get(), "exe", p.exePath);
  if (err != 0) p.exePath.clear();
  bool truncated = false;
  err = readFileAt(dir.get(), "maps", text, kMaxMapsFile, &truncated);
  if (err == 0) {
    p.mapped = parseMaps(text);
  } else if (err == ESRCH) {
    return std::nullopt;
  } else if (err == ENOENT) {
    // A real process always has a maps file; its absence means the process
    // directory has gone.
    return std::nullopt;
  }
  if (p.exePath.empty()) {
    if (readFileAt(dir.get(), "cmdline", text, kMaxCmdline) == 0) {
      std::size_t nul = text.find('\0');
      p.firstArg = text.substr(0, nul);
      std::size_t blank = p.firstArg.find(' ');
      if (blank != std::string::npos) p.firstArg.resize(blank);
    }
  }
  return p;
}

}  // namespace hostreading
