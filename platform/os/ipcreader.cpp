#include "platform/os/ipcreader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/os/procfile.h"

namespace hostreading {
namespace {

// The blank-separated words of one table row.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  while (!line.empty()) {
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    std::size_t end = line.find(' ');
    std::string_view w = line.substr(0, end);
    if (!w.empty()) out.push_back(w);
    line.remove_prefix(w.size());
  }
  return out;
}

bool toU32(std::string_view w, std::uint32_t& out) {
  // Keys are printed as signed decimal numbers (IPC_PRIVATE is 0, others may
  // be negative); the bits are what counts.
  long long v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc() || p != w.data() + w.size()) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

// Calls `row` with the words of every row below the heading of the table
// `name` in sysvipc/.
template <typename Row>
void readTable(int procRootFd, const char* name, Row row) {
  FileDescriptor dir = openDirAt(procRootFd, "sysvipc");
  if (!dir.valid()) return;
  std::string text;
  if (readFileAt(dir.get(), name, text, kMaxSysvTable) != 0) return;
  std::string_view rest(text);
  bool heading = true;
  std::size_t rows = 0;
  while (!rest.empty() && rows < kMaxIpcObjects) {
    std::size_t nl = rest.find('\n');
    if (nl == std::string_view::npos) break;
    std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl + 1);
    if (heading) {
      heading = false;
      continue;
    }
    if (row(words(line))) ++rows;
  }
}

}  // namespace

PosixObjects readPosixObjects(const std::string& devShmRoot) {
  PosixObjects out;
  FileDescriptor fd = openDirAt(AT_FDCWD, devShmRoot.c_str());
  if (!fd.valid()) return out;
  int listFd = ::dup(fd.get());
  DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!dir) {
    if (listFd >= 0) ::close(listFd);
    return out;
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    names.emplace_back(n);
    if (names.size() >= 2 * kMaxIpcObjects) break;
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  std::string prefix = devShmRoot;
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  for (const std::string& n : names) {
    struct stat st;
    // lstat through the folder's descriptor: a link (even one that loops) is
    // seen as a link and left out.
    if (::fstatat(fd.get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    PosixObject obj{prefix + n, FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}};
    bool semaphore = n.size() > 4 && n.compare(0, 4, "sem.") == 0;
    auto& list = semaphore ? out.semaphores : out.sharedMemory;
    if (list.size() < kMaxIpcObjects) list.push_back(std::move(obj));
  }
  return out;
}

std::vector<SysvShm> readSysvShm(int procRootFd) {
  // key shmid perms size cpid lpid nattch ...
  std::vector<SysvShm> out;
  readTable(procRootFd, "shm", [&](const std::vector<std::string_view>& w) {
    SysvShm s;
    if (w.size() < 7 || !toU32(w[0], s.key) || !toU32(w[1], s.id) || !toU32(w[6], s.attachCount)) return false;
    out.push_back(s);
    return true;
  });
  return out;
}

std::vector<SysvSem> readSysvSem(int procRootFd) {
  // key semid perms nsems ...
  std::vector<SysvSem> out;
  readTable(procRootFd, "sem", [&](const std::vector<std::string_view>& w) {
    SysvSem s;
    if (w.size() < 2 || !toU32(w[0], s.key) || !toU32(w[1], s.id)) return false;
    out.push_back(s);
    return true;
  });
  return out;
}

}  // namespace hostreading
