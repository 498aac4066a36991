// The small programs that the reading tests start, in one executable:
//   procread_helper sleep            waits until it is killed
//   procread_helper threads          the same, with three extra threads
//   procread_helper ipc NAME         maps the POSIX shared-memory object and
//                                    opens the named semaphore NAME, starts a
//                                    "sleep" child, then waits
//   procread_helper parent NAME      starts a "threads" and an "ipc NAME"
//                                    child, then waits
//   procread_helper churn            starts short-lived "sleep 0" children
//                                    one after another until killed
//   procread_helper burnt            runs a thread that spends more than a
//                                    second of CPU time and ends, then waits
// Each writes "ROLE PID\n" to descriptor 3 once it stands as described, and
// dies with its parent.

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* self;

void report(const char* role) {
  char line[64];
  int n = std::snprintf(line, sizeof line, "%s %d\n", role, static_cast<int>(getpid()));
  if (write(3, line, static_cast<size_t>(n)) != n) _exit(3);
}

pid_t start(std::vector<std::string> args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(self)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(self, argv.data());
    _exit(127);
  }
  return pid;
}

[[noreturn]] void waitForever() {
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  self = argv[0];
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() == 1) return 1;  // the parent has gone already
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "sleep") {
    if (argc > 2 && std::strcmp(argv[2], "0") == 0) return 0;
    report("sleep");
    waitForever();
  }
  if (mode == "threads") {
    for (int i = 0; i < 3; ++i) std::thread([] { waitForever(); }).detach();
    // The threads exist once they have been created; no need to wait more.
    report("threads");
    waitForever();
  }
  if (mode == "ipc" && argc > 2) {
    std::string name = std::string("/") + argv[2];
    int fd = shm_open(name.c_str(), O_CREAT | O_RDWR, 0600);
    if (fd < 0 || ftruncate(fd, 4096) != 0) return 2;
    void* p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return 2;
    static_cast<char*>(p)[0] = 1;
    sem_t* sem = sem_open(name.c_str(), O_CREAT, 0600, 1);
    if (sem == SEM_FAILED) return 2;
    start({"sleep"});
    report("ipc");
    waitForever();
  }
  if (mode == "parent" && argc > 2) {
    start({"threads"});
    start({"ipc", argv[2]});
    report("parent");
    waitForever();
  }
  if (mode == "burnt") {
    std::thread([] {
      timespec used{};
      volatile unsigned long spin = 0;
      do {
        for (int i = 0; i < 100000; ++i) spin = spin + 1;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
      } while (used.tv_sec * 1000 + used.tv_nsec / 1000000 < 1200);
    }).join();
    report("burnt");
    waitForever();
  }
  if (mode == "churn") {
    report("churn");
    for (;;) {
      pid_t pid = start({"sleep", "0"});
      if (pid > 0) waitpid(pid, nullptr, 0);
    }
  }
  return 1;
}
