#include "platform/base/profilefile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "platform/base/filedescriptor.h"
#include "platform/base/iexcept.h"

namespace {

// How long a write waits for another writer's lock before it gives up, and
// how many links a name may lead through.
constexpr auto kLockWait = std::chrono::seconds(5);
constexpr int kMaxLinks = 40;

// Where a profile's name leads: the path of the file itself, after the
// links that were followed, and whether there is a file there.
struct Target {
  std::string path;
  bool exists = false;
};

// "The profile file NAME", with the file that a link leads to.
IString describe(const IString& fileName, const std::string& path) {
  IString text = "The profile file " + fileName;
  if (path != fileName.str()) text += IString(" (linked to ") + IString(path) + ")";
  return text;
}

[[noreturn]] void throwFileError(const IString& text, int error) {
  IString full = text + ": " + IString(std::strerror(error)) + ".";
  if (error == EACCES || error == EPERM || error == EROFS) throw IAccessError(full, static_cast<ULONG>(error));
  throw IDeviceError(full, static_cast<ULONG>(error));
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of an unknown kind";
}

// Refuses anything but a regular file of at most kMaxProfileSize bytes.
void checkRegular(const IString& fileName, const std::string& path, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) {
    throw IInvalidRequest(describe(fileName, path) + " is " + kindOf(st.st_mode) +
                          ", not a regular file; it is neither read nor written.");
  }
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxProfileSize) {
    throw IInvalidRequest(describe(fileName, path) + " holds " + IString(std::to_string(st.st_size)) +
                          " bytes, more than the " + IString(std::to_string(kMaxProfileSize)) +
                          " that a profile may hold; it is neither read nor written.");
  }
}

std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A link's target, taken relative to the directory that holds the link.
std::string besideLink(const std::string& link, const std::string& target) {
  if (!target.empty() && target.front() == '/') return target;
  const auto slash = link.rfind('/');
  if (slash == std::string::npos) return target;
  return link.substr(0, slash + 1) + target;
}

// Follows the name through the links that the running user owns. A link of
// another user, or anything there that is neither a link nor a regular
// file, refuses the profile.
Target resolve(const IString& fileName) {
  std::string path = fileName.str();
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      const int error = errno;
      // No file, or no directory to hold one: a profile without keys.
      if (error == ENOENT || error == ENOTDIR) return Target{path, false};
      throwFileError(describe(fileName, path) + " cannot be opened", error);
    }
    if (!S_ISLNK(st.st_mode)) {
      checkRegular(fileName, path, st);
      return Target{path, true};
    }
    if (st.st_uid != ::geteuid()) {
      throw IAccessError(describe(fileName, path) + " is a symbolic link of another user (user id " +
                             IString(static_cast<ULONG>(st.st_uid)) +
                             "), which is not followed; nothing is read or written through it.",
                         EACCES);
    }
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) throwFileError(describe(fileName, path) + " cannot be opened", errno);
    if (static_cast<std::size_t>(n) >= target.size()) {
      // The link changed while it was read; read it again.
      continue;
    }
    path = besideLink(path, std::string(target.data(), static_cast<std::size_t>(n)));
  }
  throw IDeviceError(describe(fileName, path) + " cannot be opened: it leads through more than " +
                     IString(static_cast<ULONG>(kMaxLinks)) + " symbolic links.");
}

// Opens the file that resolve found, refusing it unless it is still a
// regular file there. An empty descriptor when it went away, or was
// replaced by a link, in the meantime.
FileDescriptor openRegular(const IString& fileName, const std::string& path, struct stat& st) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    const int error = errno;
    if (error == ENOENT || error == ELOOP) return FileDescriptor();
    throwFileError(describe(fileName, path) + " cannot be opened", error);
  }
  if (::fstat(fd.get(), &st) != 0) throwFileError(describe(fileName, path) + " cannot be opened", errno);
  checkRegular(fileName, path, st);
  return fd;
}

// The whole file, at most kMaxProfileSize bytes of it.
std::string readAll(const IString& fileName, const std::string& path, int fd) {
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwFileError(describe(fileName, path) + " cannot be read", errno);
    }
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kMaxProfileSize) {
      throw IInvalidRequest(describe(fileName, path) + " holds more than the " +
                            IString(std::to_string(kMaxProfileSize)) +
                            " bytes that a profile may hold; it is neither read nor written.");
    }
  }
}

// Whether the permission bits let the running user write the file: those of
// the owner when the user owns it, else those of the group when the user is
// in the file's group, else those of others. Root gets no exception, so that
// a file made read-only stays unchanged whoever runs the program.
bool userMayWrite(const struct stat& st) {
  if (st.st_uid == ::geteuid()) return (st.st_mode & S_IWUSR) != 0;
  bool inGroup = st.st_gid == ::getegid();
  if (!inGroup) {
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(count > 0 ? count : 0));
    const int got = count > 0 ? ::getgroups(count, groups.data()) : 0;
    for (int i = 0; i < got && !inGroup; ++i) inGroup = groups[static_cast<std::size_t>(i)] == st.st_gid;
  }
  return (st.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) != 0;
}

void flushDirectory(const std::string& dir) {
  // A directory that cannot be flushed does not undo the write.
  FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// A temporary file beside the target that holds the new text, flushed to
// disk. Its name is hidden and unpredictable, and it is made afresh (never
// through a link), so another user cannot prepare it.
class TemporaryFile {
public:
  TemporaryFile(const IString& failure, const std::string& target, const std::string& text,
                std::optional<mode_t> mode)
      : failure_(failure) {
    static std::mt19937_64 random{std::random_device{}()};
    const std::string dir = directoryOf(target);
    const auto slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    FileDescriptor fd;
    for (int attempt = 0; fd.get() < 0; ++attempt) {
      path_ = dir + "/." + base + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000000);
      fd = FileDescriptor(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (fd.get() < 0 && (errno != EEXIST || attempt >= 16)) {
        const int error = errno;
        path_.clear();
        throwFileError(failure_, error);
      }
    }
    // A profile keeps its permissions; a new one gets those of new files
    // (0666 less the umask, as open applied them).
    if (mode && ::fchmod(fd.get(), *mode) != 0) abandon(errno);
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        abandon(errno);
      }
      written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) abandon(errno);
    if (::close(fd.release()) != 0) abandon(errno);
  }
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Renames it over the existing target.
  void replace(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) abandon(errno);
    path_.clear();
    flushDirectory(directoryOf(target));
  }
  // Gives it the target's name when nothing is there yet; false when a file
  // or link appeared there in the meantime.
  bool create(const std::string& target) {
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST) return false;
      if (errno != EINVAL && errno != ENOSYS) abandon(errno);
      // A file system without that kind of rename: a hard link makes the
      // name just as atomically, and fails as well when the name is taken.
      if (::link(path_.c_str(), target.c_str()) != 0) {
        if (errno == EEXIST) return false;
        abandon(errno);
      }
      ::unlink(path_.c_str());
    }
    path_.clear();
    flushDirectory(directoryOf(target));
    return true;
  }

private:
  [[noreturn]] void abandon(int error) {
    ::unlink(path_.c_str());
    path_.clear();
    throwFileError(failure_, error);
  }

  IString failure_;
  std::string path_;
};

void checkNewSize(const IString& fileName, const std::string& path, const std::string& text) {
  if (text.size() > kMaxProfileSize) {
    throw IInvalidRequest(describe(fileName, path) + " cannot be written: its new contents would hold " +
                          IString(std::to_string(text.size())) + " bytes, more than the " +
                          IString(std::to_string(kMaxProfileSize)) + " that a profile may hold.");
  }
}

}  // namespace

std::optional<std::string> readProfileFile(const IString& fileName) {
  for (int attempt = 0; attempt < kMaxLinks; ++attempt) {
    const Target target = resolve(fileName);
    if (!target.exists) return std::nullopt;
    struct stat st {};
    FileDescriptor fd = openRegular(fileName, target.path, st);
    if (fd.get() < 0) continue;  // replaced meanwhile: look again
    return readAll(fileName, target.path, fd.get());
  }
  throw IDeviceError("The profile file " + fileName + " cannot be opened: it keeps changing while it is opened.");
}

void updateProfileFile(const IString& fileName,
                       const std::function<std::optional<std::string>(std::string_view text)>& edit) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  auto pause = std::chrono::milliseconds(1);
  auto waitOrGiveUp = [&] {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw IDeviceError("The profile file " + fileName +
                         " cannot be written: another program has kept it locked for " +
                         IString(static_cast<ULONG>(kLockWait.count())) + " seconds.");
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  };

  for (;;) {
    const Target target = resolve(fileName);
    const IString failure = describe(fileName, target.path) + " cannot be written";
    if (!target.exists) {
      std::optional<std::string> text = edit(std::string_view());
      if (!text) return;
      checkNewSize(fileName, target.path, *text);
      TemporaryFile temp(failure, target.path, *text, std::nullopt);
      if (temp.create(target.path)) return;
      continue;  // another writer made the file first: edit what it wrote
    }

    struct stat st {};
    FileDescriptor fd = openRegular(fileName, target.path, st);
    if (fd.get() < 0) continue;
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) throwFileError(failure, errno);
      waitOrGiveUp();
    }
    // The lock belongs to the file that was opened. When another writer
    // renamed a new file into place meanwhile, that one is the profile now.
    struct stat now {};
    if (::lstat(target.path.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
      waitOrGiveUp();
      continue;
    }
    if (::fstat(fd.get(), &st) != 0) throwFileError(failure, errno);
    checkRegular(fileName, target.path, st);
    if (!userMayWrite(st)) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
      throw IAccessError(failure + ": it has no write permission for this user (mode " + mode + ").", EACCES);
    }
    const std::string old = readAll(fileName, target.path, fd.get());
    std::optional<std::string> text = edit(old);
    if (!text) return;
    checkNewSize(fileName, target.path, *text);
    TemporaryFile temp(failure, target.path, *text, st.st_mode & 07777);
    temp.replace(target.path);
    return;
  }
}
