// DosKillProcess on Linux. The process is held through a pidfd from the
// moment it is checked until it is signalled, so that the process whose start
// time was compared is the one that receives the signal, even if it ends and
// its id is taken by another process meanwhile.

#include "platform/os/doskill.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/os/lastreading.h"

namespace {

constexpr ULONG kHighestPid = 65535;

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

int pidfdSendSignal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// The start time (field 22 of /proc/PID/stat, clock ticks since boot) of the
// process that now has the id `pid`, if it can be read.
std::optional<lastreading::StartTime> currentStartTime(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  // The line is short: pid, the command name (at most 16 bytes in
  // parentheses) and some fifty numbers.
  char line[1024];
  ssize_t length = ::read(fd.get(), line, sizeof line - 1);
  if (length <= 0) return std::nullopt;
  line[length] = '\0';
  // The command name may hold spaces and parentheses itself, so the fields
  // are counted from the last closing parenthesis, which ends it.
  const char* rest = std::strrchr(line, ')');
  if (rest == nullptr) return std::nullopt;
  ++rest;
  // After the name stand field 3 (state) and onwards; field 22 is the
  // twentieth of them.
  int field = 2;
  const char* p = rest;
  while (*p != '\0' && field < 22) {
    while (*p == ' ') ++p;
    ++field;
    if (field == 22) break;
    while (*p != ' ' && *p != '\0') ++p;
  }
  if (field != 22 || *p < '0' || *p > '9') return std::nullopt;
  lastreading::StartTime value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<lastreading::StartTime>(*p - '0');
  return value;
}

}  // namespace

APIRET DosKillProcess(ULONG action, ULONG pid) {
  if (action != DKP_PROCESS) return ERROR_INVALID_PARAMETER;
  // The range check comes first and no broadcast form of a signal call is
  // ever made: 0 and 0xFFFFFFFF (-1 to the host) would otherwise address a
  // process group or every process.
  if (pid < 1 || pid > kHighestPid) return ERROR_INVALID_PROCID;
  const auto hostPid = static_cast<pid_t>(pid);

  // Only a process that the user saw in the last host reading is ended. This
  // includes the program's own process, if the reading listed it.
  const std::optional<lastreading::StartTime> seen = lastreading::startTimeOf(hostPid);
  if (!seen) return ERROR_INVALID_PROCID;

  // Hold the process first, then check that it is the one of the reading.
  FileDescriptor pidfd(pidfdOpen(hostPid));
  if (!pidfd.valid()) {
    // No such process, or the id names a thread rather than a process.
    if (errno == ESRCH || errno == EINVAL) return ERROR_INVALID_PROCID;
    // Without pidfds the check and the signal could concern two different
    // processes, so nothing is sent.
    return ERROR_ACCESS_DENIED;
  }
  const std::optional<lastreading::StartTime> now = currentStartTime(hostPid);
  if (!now || *now != *seen) return ERROR_INVALID_PROCID;
  // If the held process still exists, the id was still its own when its
  // start time was read, so the start time read is that process's. Signal 0
  // only asks whether it exists.
  if (pidfdSendSignal(pidfd.get(), 0) != 0) {
    if (errno == EPERM) return ERROR_ACCESS_DENIED;
    return ERROR_INVALID_PROCID;
  }
  // A process that has already ended but is not yet reaped still takes the
  // signal; it is ended, as asked.
  if (pidfdSendSignal(pidfd.get(), SIGKILL) != 0) {
    if (errno == EPERM) return ERROR_ACCESS_DENIED;
    return ERROR_INVALID_PROCID;
  }
  return NO_ERROR;
}
