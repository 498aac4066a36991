// DosKillProcess on Linux. The process is held through a pidfd from the
// moment it is checked until it is signalled, so that the process whose start
// time was compared is the one that receives the signal, even if it ends and
// its id is taken by another process meanwhile.

#include "platform/os/doskill.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/filedescriptor.h"
#include "platform/os/lastreading.h"
#include "platform/os/procfile.h"
#include "platform/os/procscan.h"
#include "platform/os/procstat.h"

namespace {

constexpr ULONG kHighestPid = 65535;
// The status file is a few dozen short lines.
constexpr std::size_t kMaxStatusFile = 16384;

int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

int pidfdSendSignal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// What the stat line of the process that now has the id `pid` says, if it
// can be read.
std::optional<hostreading::StatFields> currentStat(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::string text;
  hostreading::StatFields stat;
  if (hostreading::readFileAt(AT_FDCWD, path.c_str(), text, hostreading::kMaxStatFile) != 0 ||
      !hostreading::parseStat(text, stat) || stat.pid != pid)
    return std::nullopt;
  return stat;
}

// Whether the process is the first one (id 1) of the pid namespace it lives
// in: the last id of the "NSpid:" line of its status, which lists its id in
// every namespace from ours down to its own.
bool firstOfItsNamespace(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  std::string status;
  if (hostreading::readFileAt(AT_FDCWD, path.c_str(), status, kMaxStatusFile) != 0) return false;
  const std::size_t at = status.find("\nNSpid:");
  if (at == std::string::npos) return false;
  const std::size_t from = at + 7;
  const std::size_t end = std::min(status.find('\n', from), status.size());
  std::string_view ids(status.data() + from, end - from);
  while (!ids.empty() && (ids.back() == ' ' || ids.back() == '\t')) ids.remove_suffix(1);
  const std::size_t blank = ids.find_last_of(" \t");
  return (blank == std::string_view::npos ? ids : ids.substr(blank + 1)) == "1";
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
  const std::optional<hostreading::StatFields> now = currentStat(hostPid);
  if (!now || now->startTime != *seen) return ERROR_INVALID_PROCID;
  // SIGKILL would not end exactly this one process: the kernel drops it
  // without an error for a kernel thread and for the first process of the
  // caller's own pid namespace, and from outside a namespace it ends every
  // process in that namespace along with its first one. Refused, unsent.
  if ((now->flags & hostreading::kKernelThreadFlag) != 0 || firstOfItsNamespace(hostPid)) return ERROR_ACCESS_DENIED;
  // If the held process still exists, the id was still its own when its
  // stat and status were read, so what was read is that process's. Signal 0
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
