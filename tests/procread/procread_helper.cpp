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
//   procread_helper lonemain         starts a waiting thread, then ends its
//                                    main thread (pthread_exit)
//   procread_helper zombie NAME      starts a child that renames itself NAME
//                                    (its comm) and exits; reports the child
//                                    as "zombie", never reaps it, and waits
//   procread_helper sysvshm ID KEY   makes the next System V segment id of
//                                    its IPC namespace ID, attaches a new
//                                    segment of key KEY (hex) there, waits
//   procread_helper wrapthreads      as the first process of a new pid
//                                    namespace: starts a waiting thread as
//                                    id 501, then one as id 101, then waits
// Each writes "ROLE PID\n" to descriptor 3 once it stands as described, and
// dies with its parent.

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

bool writeText(const char* path, const char* text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const auto n = static_cast<ssize_t>(std::strlen(text));
  const bool written = write(fd, text, static_cast<size_t>(n)) == n;
  return close(fd) == 0 && written;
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
  if (mode == "lonemain") {
    std::thread([] { waitForever(); }).detach();
    report("lonemain");
    pthread_exit(nullptr);
  }
  if (mode == "zombie" && argc > 2) {
    const std::string name = argv[2];
    pid_t child = fork();
    if (child == 0) {
      prctl(PR_SET_NAME, name.c_str());
      _exit(0);
    }
    if (child < 0) return 2;
    // The child has become a zombie once waitid sees its end; it stays one.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) return 2;
    char line[64];
    int n = std::snprintf(line, sizeof line, "zombie %d\n", static_cast<int>(child));
    if (write(3, line, static_cast<size_t>(n)) != n) return 3;
    waitForever();
  }
  if (mode == "sysvshm" && argc > 3) {
    if (!writeText("/proc/sys/kernel/shm_next_id", argv[2])) return 2;
    const key_t key = static_cast<key_t>(std::strtoul(argv[3], nullptr, 16));
    const int id = shmget(key, 4096, IPC_CREAT | IPC_EXCL | 0600);
    if (id < 0 || id != std::atoi(argv[2])) return 2;
    if (shmat(id, nullptr, 0) == reinterpret_cast<void*>(-1)) return 2;
    // The segment goes with its last user.
    shmctl(id, IPC_RMID, nullptr);
    report("sysvshm");
    waitForever();
  }
  if (mode == "wrapthreads") {
    // The threads are made in the order 501, 101: their ids wrap.
    for (const char* last : {"500", "100"}) {
      if (!writeText("/proc/sys/kernel/ns_last_pid", last)) return 2;
      std::thread([] { waitForever(); }).detach();
    }
    report("wrapthreads");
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
