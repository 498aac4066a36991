// The viewer's side of a kill, run as the first process of a new pid
// namespace that still sees its parent's /proc (unshare --pid --fork without
// a new /proc):
//   osproc_killfromnamespace PID
// takes a host reading, which shows the outside process PID, starts a child
// of its own that gets the same number PID inside the namespace, asks
// DosKillProcess to end PID and prints one line:
//   "rc RC namesake alive|ended"
// or "no namesake" when the namespace could not give its child that number.

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/doskill.h"
#include "platform/os/sysstate.h"

namespace {

bool writeText(const char* path, const std::string& text) {
  std::FILE* f = std::fopen(path, "w");
  if (!f) return false;
  const bool written = std::fputs(text.c_str(), f) >= 0;
  return std::fclose(f) == 0 && written;
}

// A reading of the host in a buffer grown until it fits, as the program
// takes it.
APIRET takeReading() {
  std::vector<unsigned char> buffer(64000);
  for (;;) {
    APIRET rc = DosQuerySysState(sysstate::kFullMask, 0, 0, 0, buffer.data(), static_cast<ULONG>(buffer.size()));
    if (rc != ERROR_BUFFER_OVERFLOW || buffer.size() >= (64u << 20)) return rc;
    buffer.assign(buffer.size() * 2, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int target = std::atoi(argv[1]);
  if (target < 3) return 2;
  if (takeReading() != NO_ERROR) {
    std::puts("no reading");
    return 1;
  }
  // The next id of this namespace becomes the target's number.
  if (!writeText("/proc/sys/kernel/ns_last_pid", std::to_string(target - 1))) {
    std::puts("no namesake");
    return 1;
  }
  const pid_t namesake = ::fork();
  if (namesake == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (;;) ::pause();
  }
  if (namesake != target) {
    std::puts("no namesake");
    if (namesake > 0) ::kill(namesake, SIGKILL);
    return 1;
  }
  const APIRET rc = DosKillProcess(DKP_PROCESS, static_cast<ULONG>(target));
  // A signal sent is delivered before the call returns; a moment more lets
  // a killed child be seen as ended.
  ::usleep(100000);
  int status = 0;
  const bool alive = ::waitpid(namesake, &status, WNOHANG) == 0;
  std::printf("rc %u namesake %s\n", static_cast<unsigned>(rc), alive ? "alive" : "ended");
  std::fflush(stdout);
  if (alive) ::kill(namesake, SIGKILL);
  return 0;
}
