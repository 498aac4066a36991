#include "platform/base/profilefile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/base/filedescriptor.h"
#include "platform/base/filereplace.h"
#include "platform/base/iexcept.h"

namespace {

// How long a read or a write waits for another writer's lock before it
// gives up, and how many links a name may lead through.
constexpr auto kLockWait = std::chrono::seconds(5);
constexpr int kMaxLinks = 40;

// Where a profile's name leads: the path of the file itself, after the
// links that were followed, and whether there is a file there.
struct Target {
  std::string path;
  bool exists = false;
};

// A path taken from the current directory, as it stands now.
std::string fullPath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), std::free);
  if (!cwd) return path;
  const std::string_view name = path.rfind("./", 0) == 0 ? std::string_view(path).substr(2) : std::string_view(path);
  std::string dir = cwd.get();
  if (dir != "/") dir += '/';
  return dir + std::string(name);
}

// The path as a message shows it: every byte that is not part of a
// printable UTF-8 character (a control character, a broken sequence) as
// \xNN, so that a folder's name reaches the screen whole.
std::string printable(const std::string& path) {
  std::string text;
  char escaped[8];
  for (std::size_t i = 0; i < path.size();) {
    const auto byte = static_cast<unsigned char>(path[i]);
    std::size_t length = byte < 0x80            ? 1
                         : (byte >> 5) == 0x06  ? 2
                         : (byte >> 4) == 0x0E  ? 3
                         : (byte >> 3) == 0x1E  ? 4
                                                : 0;
    char32_t code = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = i + k < path.size() ? static_cast<unsigned char>(path[i + k]) : 0;
      if ((next & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are broken
    // sequences too.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = length > 0 && code >= least[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    if (valid && !control) {
      text.append(path, i, length);
      i += length;
    } else {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
      ++i;
    }
  }
  return text;
}

// "The profile file /FULL/NAME", with the file that a link leads to.
IString describe(const IString& fileName, const std::string& path) {
  IString text = "The profile file " + profileFullName(fileName);
  if (path != fileName.str()) text += IString(" (linked to ") + IString(printable(fullPath(path))) + ")";
  return text;
}

// Takes locks on the open file, waiting up to kLockWait in all for another
// program that holds one.
class LockWait {
public:
  LockWait(const IString& fileName, const char* doing)
      : fileName_(fileName), doing_(doing), deadline_(std::chrono::steady_clock::now() + kLockWait) {}

  void lock(int fd, int kind, const IString& failure) {
    while (::flock(fd, kind | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) throwFileError(failure, errno);
      pauseOrGiveUp();
    }
  }

  void pauseOrGiveUp() {
    if (std::chrono::steady_clock::now() >= deadline_) {
      throw IDeviceError("The profile file " + profileFullName(fileName_) + " cannot be " + doing_ +
                         ": another program has kept it locked for " +
                         IString(static_cast<ULONG>(kLockWait.count())) + " seconds.");
    }
    std::this_thread::sleep_for(pause_);
    pause_ = std::min(pause_ * 2, std::chrono::milliseconds(20));
  }

private:
  IString fileName_;
  const char* doing_;
  std::chrono::steady_clock::time_point deadline_;
  std::chrono::milliseconds pause_{1};
};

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

// Whether the running user may write the file. An ordinary user follows the
// kernel's rules, ACLs included. Root, whom the kernel lets write anything,
// is held to the permission bits of the class it falls in (owner, group,
// others), so that a file made read-only stays unchanged whoever runs the
// program.
bool userMayWrite(const std::string& path, const struct stat& st) {
  if (::geteuid() != 0) {
    // Any other error than a refusal shows when the file is written.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0 || errno != EACCES;
  }
  if (st.st_uid == 0) return (st.st_mode & S_IWUSR) != 0;
  bool inGroup = st.st_gid == ::getegid();
  if (!inGroup) {
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(count > 0 ? count : 0));
    const int got = count > 0 ? ::getgroups(count, groups.data()) : 0;
    for (int i = 0; i < got && !inGroup; ++i) inGroup = groups[static_cast<std::size_t>(i)] == st.st_gid;
  }
  return (st.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) != 0;
}

// The file's directory, opened, and the file's own name in it.
struct Place {
  FileDescriptor dir;
  std::string base;
};

Place placeOf(const IString& failure, const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) throwFileError(failure, errno);
  return Place{std::move(fd), slash == std::string::npos ? path : path.substr(slash + 1)};
}

void checkNewSize(const IString& fileName, const std::string& path, const std::string& text) {
  if (text.size() > kMaxProfileSize) {
    throw IInvalidRequest(describe(fileName, path) + " cannot be written: its new contents would hold " +
                          IString(std::to_string(text.size())) + " bytes, more than the " +
                          IString(std::to_string(kMaxProfileSize)) + " that a profile may hold.");
  }
}

}  // namespace

IString profileFullName(const IString& fileName) { return IString(printable(fullPath(fileName.str()))); }

std::optional<std::string> readProfileFile(const IString& fileName) {
  LockWait wait(fileName, "read");
  for (int attempt = 0; attempt < kMaxLinks; ++attempt) {
    const Target target = resolve(fileName);
    if (!target.exists) return std::nullopt;
    struct stat st {};
    FileDescriptor fd = openRegular(fileName, target.path, st);
    if (!fd.valid()) continue;  // replaced meanwhile: look again
    // A writer that rewrites the file in place holds it locked until the
    // new text is whole.
    wait.lock(fd.get(), LOCK_SH, describe(fileName, target.path) + " cannot be read");
    return readAll(fileName, target.path, fd.get());
  }
  throw IDeviceError("The profile file " + profileFullName(fileName) +
                     " cannot be opened: it keeps changing while it is opened.");
}

void updateProfileFile(const IString& fileName,
                       const std::function<std::optional<std::string>(std::string_view text)>& edit) {
  LockWait wait(fileName, "written");
  for (;;) {
    const Target target = resolve(fileName);
    const IString failure = describe(fileName, target.path) + " cannot be written";
    if (!target.exists) {
      std::optional<std::string> text = edit(std::string_view());
      if (!text) return;
      checkNewSize(fileName, target.path, *text);
      const Place place = placeOf(failure, target.path);
      if (createFileWithText(failure, place.dir.get(), place.base, *text)) return;
      continue;  // another writer made the file first: edit what it wrote
    }

    struct stat st {};
    FileDescriptor fd = openRegular(fileName, target.path, st);
    if (!fd.valid()) continue;
    wait.lock(fd.get(), LOCK_EX, failure);
    // The lock belongs to the file that was opened. When another writer
    // renamed a new file into place meanwhile, that one is the profile now.
    struct stat now {};
    if (::lstat(target.path.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
      wait.pauseOrGiveUp();
      continue;
    }
    if (::fstat(fd.get(), &st) != 0) throwFileError(failure, errno);
    checkRegular(fileName, target.path, st);
    if (!userMayWrite(target.path, st)) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
      throw IAccessError(failure + ": it has no write permission for this user (mode " + mode + ").", EACCES);
    }
    const std::string old = readAll(fileName, target.path, fd.get());
    std::optional<std::string> text = edit(old);
    if (!text) return;
    checkNewSize(fileName, target.path, *text);
    const Place place = placeOf(failure, target.path);
    removeLeftoverFiles(place.dir.get(), place.base);
    rewriteFileWithText(failure, place.dir.get(), place.base, fd.get(), st, old, *text);
    return;
  }
}
