#include "platform/base/filereplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/base/filedescriptor.h"
#include "platform/base/iexcept.h"

namespace {

// Extended attributes by name, with their values.
using Attributes = std::map<std::string, std::string>;

// The extended attributes of the open file; an empty set on a file system
// that has none, nullopt when they cannot be read.
std::optional<Attributes> attributesOf(int fd) {
  // The list is read again when an attribute changes while it is read.
  for (int attempt = 0; attempt < 8; ++attempt) {
    ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? std::optional<Attributes>(Attributes{}) : std::nullopt;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::flistxattr(fd, names.data(), names.size());
    if (size < 0) {
      if (errno == ERANGE) continue;
      return std::nullopt;
    }
    names.resize(static_cast<std::size_t>(size));
    Attributes attributes;
    bool changed = false;
    for (std::size_t start = 0; start < names.size() && !changed;) {
      const std::size_t end = std::min(names.find('\0', start), names.size());
      const std::string name = names.substr(start, end - start);
      start = end + 1;
      ssize_t length = ::fgetxattr(fd, name.c_str(), nullptr, 0);
      if (length < 0) {
        if (errno == ENODATA) continue;  // removed since the list was read
        return std::nullopt;
      }
      std::string value(static_cast<std::size_t>(length), '\0');
      length = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
      if (length < 0) {
        if (errno != ERANGE && errno != ENODATA) return std::nullopt;
        changed = true;
        continue;
      }
      value.resize(static_cast<std::size_t>(length));
      attributes.emplace(name, std::move(value));
    }
    if (!changed) return attributes;
  }
  return std::nullopt;
}

// Makes the open file's extended attributes those given: removes the ones it
// has beyond them (an ACL inherited from the directory, say) and sets the
// others. False when any of them does not take.
bool setAttributes(int fd, const Attributes& wanted) {
  const std::optional<Attributes> present = attributesOf(fd);
  if (!present) return false;
  for (const auto& [name, value] : *present) {
    if (wanted.count(name) == 0 && ::fremovexattr(fd, name.c_str()) != 0) return false;
  }
  for (const auto& [name, value] : wanted) {
    const auto it = present->find(name);
    if (it != present->end() && it->second == value) continue;
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

void flushDirectory(int dirFd) {
  // A directory that cannot be flushed does not undo the write.
  ::fsync(dirFd);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Writes all of `text` at `offset`; false with errno set when a write fails.
bool writeAllAt(int fd, std::string_view text, off_t offset) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::pwrite(fd, text.data() + written, text.size() - written, offset + static_cast<off_t>(written));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// A file for a new text in the directory, made so that no other user can
// open it before it has its final owner, attributes and mode: an unnamed
// file where the file system has them, else a hidden file of an
// unguessable name. It holds a lock of its own from the moment it is made
// until it ends, by which a writer that is still at work is told from one
// that was killed. A file that never got its final name is removed when the
// object ends.
class NewFile {
public:
  NewFile(const IString& failure, int dirFd, const std::string& base, mode_t mode)
      : failure_(failure), dirFd_(dirFd), base_(base) {
    fd_ = FileDescriptor(::openat(dirFd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (!fd_.valid()) {
      // EISDIR from kernels before unnamed files, EOPNOTSUPP from file
      // systems without them: a hidden file in their place.
      if (errno != EOPNOTSUPP && errno != EISDIR) throwFileError(failure_, errno);
      for (int attempt = 0; !fd_.valid(); ++attempt) {
        hidden_ = hiddenName();
        fd_ = FileDescriptor(
            ::openat(dirFd_, hidden_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd_.valid() && (errno != EEXIST || attempt >= 16)) {
          const int error = errno;
          hidden_.clear();
          throwFileError(failure_, error);
        }
      }
    }
    if (::flock(fd_.get(), LOCK_EX) != 0) fail(errno);
  }
  ~NewFile() { discard(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int fd() const { return fd_.get(); }

  void write(std::string_view text) {
    if (!writeAllAt(fd_.get(), text, 0)) fail(errno);
  }
  void flush() {
    if (::fsync(fd_.get()) != 0) fail(errno);
  }

  // Renames the file over the existing `base_`.
  void replace() {
    if (!hidden_.empty() || linkAsHidden()) {
      if (::renameat(dirFd_, hidden_.c_str(), dirFd_, base_.c_str()) != 0) fail(errno);
      hidden_.clear();
    }
    flushDirectory(dirFd_);
  }

  // Gives the file the name `base_` when nothing has it yet; false when a
  // file or link appeared there in the meantime.
  bool create() {
    if (hidden_.empty()) {
      if (!link(base_)) {
        if (errno == EEXIST) return false;
        fail(errno);
      }
    } else if (::renameat2(dirFd_, hidden_.c_str(), dirFd_, base_.c_str(), RENAME_NOREPLACE) != 0) {
      // ENOENT: the hidden file was taken for one that a killed writer left.
      if (errno == EEXIST || errno == ENOENT) return false;
      if (errno != EINVAL && errno != ENOSYS) fail(errno);
      // A file system without that kind of rename: a hard link makes the
      // name just as atomically, and fails as well when the name is taken.
      if (::linkat(dirFd_, hidden_.c_str(), dirFd_, base_.c_str(), 0) != 0) {
        if (errno == EEXIST || errno == ENOENT) return false;
        fail(errno);
      }
      ::unlinkat(dirFd_, hidden_.c_str(), 0);
      hidden_.clear();
    } else {
      hidden_.clear();
    }
    flushDirectory(dirFd_);
    return true;
  }

private:
  std::string hiddenName() const {
    static std::mt19937_64 random{std::random_device{}()};
    return hiddenPrefixOf(base_) + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000000);
  }

  // Gives the unnamed file the name; false with errno set when it fails.
  bool link(const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    if (::linkat(AT_FDCWD, self.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT) return false;
    // Without /proc, the descriptor itself names the file (for root).
    return ::linkat(fd_.get(), "", dirFd_, name.c_str(), AT_EMPTY_PATH) == 0;
  }

  // Gives the unnamed file a hidden name of its own, from which it is renamed.
  bool linkAsHidden() {
    for (int attempt = 0;; ++attempt) {
      std::string name = hiddenName();
      if (link(name)) {
        hidden_ = std::move(name);
        return true;
      }
      if (errno != EEXIST || attempt >= 16) fail(errno);
    }
  }

  void discard() {
    if (!hidden_.empty()) ::unlinkat(dirFd_, hidden_.c_str(), 0);
    hidden_.clear();
  }

  [[noreturn]] void fail(int error) {
    discard();
    throwFileError(failure_, error);
  }

  IString failure_;
  int dirFd_;
  std::string base_;
  std::string hidden_;
  FileDescriptor fd_;
};

// Writes the text to a new file that gets everything the old one has, and
// renames it over the old one. False, with nothing changed, when the new
// file could not be given all of it.
bool replaceKeepingEverything(const IString& failure, int dirFd, const std::string& base, int locked,
                              const struct stat& old, std::string_view text) {
  const std::optional<Attributes> attributes = attributesOf(locked);
  if (!attributes) return false;
  NewFile file(failure, dirFd, base, S_IRUSR | S_IWUSR);
  file.write(text);
  // The owner and group first, as a change of owner clears the set-id bits;
  // then the attributes, whose ACL sets the permission bits it governs; the
  // mode last, which then changes only the set-id and sticky bits. At no
  // step is the file more open than the old one.
  struct stat now {};
  if (::fstat(file.fd(), &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(file.fd(), old.st_uid, old.st_gid) != 0) {
    return false;
  }
  if (!setAttributes(file.fd(), *attributes)) return false;
  if (::fchmod(file.fd(), old.st_mode & 07777) != 0) return false;
  // What the kernel made of it: a set-group-id bit that this user may not
  // set, say, is dropped without an error.
  if (::fstat(file.fd(), &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid ||
      (now.st_mode & 07777) != (old.st_mode & 07777) || attributesOf(file.fd()) != attributes) {
    return false;
  }
  file.flush();
  file.replace();
  return true;
}

// Writes the text over the old one in the file itself, cuts it to length and
// flushes it. A write that fails part of the way puts the old text back as
// far as it can; a write that the file-size limit or the disk cannot take is
// refused before the file changes.
void rewriteInPlace(const IString& failure, int dirFd, const std::string& base, const struct stat& old,
                    std::string_view oldText, std::string_view text) {
  FileDescriptor fd(::openat(dirFd, base.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) throwFileError(failure, errno);
  struct stat now {};
  if (::fstat(fd.get(), &now) != 0) throwFileError(failure, errno);
  if (!sameFile(now, old)) throw IDeviceError(failure + ": another program replaced it while it was written.");
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && text.size() > limit.rlim_cur) {
    throwFileError(failure, EFBIG);
  }
  if (text.size() > oldText.size() &&
      ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    throwFileError(failure, errno);
  }
  if (!writeAllAt(fd.get(), text, 0) || ::ftruncate(fd.get(), static_cast<off_t>(text.size())) != 0) {
    const int error = errno;
    const bool restored =
        writeAllAt(fd.get(), oldText, 0) && ::ftruncate(fd.get(), static_cast<off_t>(oldText.size())) == 0;
    if (!restored) {
      throw IDeviceError(failure + ": " + IString(std::strerror(error)) + "; its old text could not be put back.",
                         static_cast<ULONG>(error));
    }
    throwFileError(failure, error);
  }
  if (::fsync(fd.get()) != 0) throwFileError(failure, errno);
}

}  // namespace

void throwFileError(const IString& failure, int error) {
  IString full = failure + ": " + IString(std::strerror(error)) + ".";
  if (error == EACCES || error == EPERM || error == EROFS) throw IAccessError(full, static_cast<ULONG>(error));
  throw IDeviceError(full, static_cast<ULONG>(error));
}

std::string hiddenPrefixOf(const std::string& base) { return "." + base + ".tmp"; }

void removeLeftoverFiles(int dirFd, const std::string& base) {
  const std::string prefix = hiddenPrefixOf(base);
  std::vector<std::string> names;
  {
    FileDescriptor listFd(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listFd.valid()) return;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listFd.get()), ::closedir);
    if (!dir) return;
    // The directory stream closes the descriptor from now on.
    listFd.release();
    while (const dirent* entry = ::readdir(dir.get())) {
      if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) names.emplace_back(entry->d_name);
    }
  }
  for (const std::string& name : names) {
    // Only a regular file of this user's, looked at before it is opened so
    // that nothing else is ever opened.
    struct stat named {};
    if (::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid()) {
      continue;
    }
    FileDescriptor fd(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !sameFile(opened, named)) continue;
    // A writer at work holds its file locked.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named)) {
      ::unlinkat(dirFd, name.c_str(), 0);
    }
  }
}

bool createFileWithText(const IString& failure, int dirFd, const std::string& base, std::string_view text) {
  NewFile file(failure, dirFd, base, S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
  file.write(text);
  file.flush();
  return file.create();
}

void rewriteFileWithText(const IString& failure, int dirFd, const std::string& base, int locked,
                         const struct stat& old, std::string_view oldText, std::string_view text) {
  // A new file cannot be given away by an ordinary user, nor take the place
  // of the old one under its other names.
  const bool inPlace = old.st_nlink > 1 || (::geteuid() != 0 && old.st_uid != ::geteuid());
  if (!inPlace && replaceKeepingEverything(failure, dirFd, base, locked, old, text)) return;
  rewriteInPlace(failure, dirFd, base, old, oldText, text);
}
