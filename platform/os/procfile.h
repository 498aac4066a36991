#pragma once
// Bounded reads of the small text files that the host reading is made of.
// Nothing here follows a symbolic link in the last part of a name or blocks
// on a special file, and no read goes beyond the cap it is given.

#include <cstddef>
#include <string>

namespace hostreading {

// An open directory, closed when the object ends.
class DirFd {
public:
  DirFd() = default;
  explicit DirFd(int fd) : fd_(fd) {}
  ~DirFd();
  DirFd(DirFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DirFd& operator=(DirFd&& other) noexcept;
  DirFd(const DirFd&) = delete;
  DirFd& operator=(const DirFd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

// Opens the directory `name` below `dirfd` (or the absolute or working-folder
// relative `name` when dirfd is AT_FDCWD) without following a symbolic link.
// Sets errno and returns an invalid object on failure.
DirFd openDirAt(int dirfd, const char* name);

// Reads at most `cap` bytes of the regular file `name` below `dirfd` into
// `out`. Returns 0, or the errno of the failure (ENOENT, ESRCH when the
// process is gone, EACCES for another user's file, ELOOP for a link, ...).
// A longer file is cut at `cap` bytes; `truncated` then becomes true.
int readFileAt(int dirfd, const char* name, std::string& out, std::size_t cap, bool* truncated = nullptr);

// The target of the symbolic link `name` below `dirfd`, at most PATH_MAX
// bytes. Returns 0 or the errno of the failure.
int readLinkAt(int dirfd, const char* name, std::string& out);

// Whether an errno says that the thing read no longer exists (a process or
// thread that has ended).
inline bool isGone(int err) { return err == 2 /*ENOENT*/ || err == 3 /*ESRCH*/; }

}  // namespace hostreading
