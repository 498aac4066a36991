#include "platform/os/procfile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace hostreading {

FileDescriptor openDirAt(int dirfd, const char* name) {
  return FileDescriptor(::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}


int readFileAt(int dirfd, const char* name, std::string& out, std::size_t cap, bool* truncated) {
  out.clear();
  if (truncated) *truncated = false;
  // O_NONBLOCK keeps a FIFO planted in a fake tree from stalling the reading.
  FileDescriptor fd(::openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  // Files under /proc report a size of 0, so the size is only used to refuse
  // what is not a regular file.
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  std::size_t used = 0;
  std::size_t chunk = 4096;
  for (;;) {
    if (used == cap) {
      // One byte more tells a file of exactly `cap` bytes from a longer one.
      char probe;
      ssize_t n = ::read(fd.get(), &probe, 1);
      if (n > 0 && truncated) *truncated = true;
      break;
    }
    std::size_t want = std::min(chunk, cap - used);
    out.resize(used + want);
    ssize_t n = ::read(fd.get(), out.data() + used, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      out.clear();
      return err;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
    if (chunk < 1024 * 1024) chunk *= 2;
  }
  out.resize(used);
  return 0;
}

int readLinkAt(int dirfd, const char* name, std::string& out) {
  char buf[PATH_MAX];
  ssize_t n = ::readlinkat(dirfd, name, buf, sizeof buf);
  if (n < 0) return errno;
  if (static_cast<std::size_t>(n) >= sizeof buf) return ENAMETOOLONG;
  out.assign(buf, static_cast<std::size_t>(n));
  return 0;
}

}  // namespace hostreading
