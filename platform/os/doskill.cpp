// DosKillProcess on Linux. The process is held through its /proc folder,
// opened once, from the moment it is checked until it is signalled: its stat
// and status are read through that descriptor and the signal is sent through
// it (pidfd_send_signal accepts a /proc/PID folder), so that the process
// whose start time was compared is the very one that the reading saw and the
// one that receives the signal, even if it ends and its id is taken by
// another process meanwhile, and even when /proc belongs to another pid
// namespace than this program's, where the same number names another process.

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

int pidfdSendSignal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// The value of the line "NAME:\tVALUE" of a status text, without the blanks
// around it; empty when there is no such line.
std::string_view statusValue(std::string_view status, std::string_view name) {
  while (!status.empty()) {
    std::string_view line = status.substr(0, status.find('\n'));
    status.remove_prefix(std::min(status.size(), line.size() + 1));
    if (!line.starts_with(name) || line.substr(name.size()).substr(0, 1) != ":") continue;
    std::string_view value = line.substr(name.size() + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return value;
  }
  return {};
}

// Whether the process is the first one (id 1) of the pid namespace it lives
// in: the last id of the "NSpid:" line of its status, which lists its id in
// every namespace from that of /proc down to its own.
bool firstOfItsNamespace(std::string_view status) {
  std::string_view ids = statusValue(status, "NSpid");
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
  // Once the process held has ended, every read through its folder fails,
  // even when a new process has taken the id.
  const std::string path = "/proc/" + std::to_string(hostPid);
  FileDescriptor dir = hostreading::openDirAt(AT_FDCWD, path.c_str());
  if (!dir.valid()) return ERROR_INVALID_PROCID;
  std::string text;
  hostreading::StatFields now;
  if (hostreading::readFileAt(dir.get(), "stat", text, hostreading::kMaxStatFile) != 0 ||
      !hostreading::parseStat(text, now) || now.pid != hostPid || now.startTime != *seen)
    return ERROR_INVALID_PROCID;
  std::string status;
  if (hostreading::readFileAt(dir.get(), "status", status, kMaxStatusFile) != 0) return ERROR_INVALID_PROCID;
  // The id of a thread opens a folder too; only a whole process is ended.
  if (statusValue(status, "Tgid") != std::to_string(hostPid)) return ERROR_INVALID_PROCID;
  // SIGKILL would not end exactly this one process: the kernel drops it
  // without an error for a kernel thread and for the first process of the
  // caller's own pid namespace, and from outside a namespace it ends every
  // process in that namespace along with its first one. Refused, unsent.
  if ((now.flags & hostreading::kKernelThreadFlag) != 0 || firstOfItsNamespace(status)) return ERROR_ACCESS_DENIED;
  // A process that has already ended but is not yet reaped still takes the
  // signal; it is ended, as asked. The kernel refuses a process outside
  // this program's own pid namespace (EINVAL), one of another user (EPERM)
  // and one that has ended (ESRCH).
  if (pidfdSendSignal(dir.get(), SIGKILL) != 0) {
    if (errno == EPERM) return ERROR_ACCESS_DENIED;
    // A kernel without the call offers no way to signal the process held.
    if (errno == ENOSYS) return ERROR_ACCESS_DENIED;
    return ERROR_INVALID_PROCID;
  }
  return NO_ERROR;
}
