#pragma once
// Child processes for the process-service tests. A Child is ended with
// SIGKILL and reaped when it goes out of scope, unless the test reaped it.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace osproctest {

class Child {
 public:
  Child() = default;
  Child(pid_t pid, int output) : pid_(pid), output_(output) {}
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }
  // True while the child has not ended (nor been reaped).
  bool running();
  // Sends `signal` and waits for the child to end; returns the signal that
  // ended it (0 when it exited).
  int endWith(int signal);
  // Waits for the child to end by itself (or by a signal sent elsewhere);
  // returns the raw wait status, or nothing after `timeout`.
  std::optional<int> waitFor(std::chrono::milliseconds timeout);
  // One line of the child's standard output, or nothing after `timeout`.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout);

 private:
  void release();
  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;
};

// A child that does nothing until it is signalled.
Child startIdleChild();
// A child running `argv` with its standard output on a pipe; `environment`
// entries ("NAME=value") are set in addition to the test's own.
Child startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

// The start time (field 22 of /proc/PID/stat) of a live process.
unsigned long long startTimeOf(pid_t pid);

}  // namespace osproctest
