#pragma once
// Starting the helper programs of the reading tests and taking readings.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/os/hostreading.h"
#include "tests/procread/layoutview.h"

namespace procreadtest {

// A helper started in a process group of its own; the whole group is killed
// when the object ends.
class HelperGroup {
public:
  // Starts `procread_helper ARGS` and waits until `expectedReports` processes
  // of it have reported ("ROLE PID"); the roles and pids are kept.
  HelperGroup(std::vector<std::string> args, int expectedReports) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      dup2(fds[1], 3);
      if (fds[0] != 3) close(fds[0]);
      if (fds[1] != 3) close(fds[1]);
      std::vector<char*> argv{const_cast<char*>(PROCREAD_HELPER)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(PROCREAD_HELPER, argv.data());
      _exit(127);
    }
    setpgid(pid_, pid_);
    close(fds[1]);
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int reports = 0;
    while (reports < expectedReports && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char buf[256];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
      reports = 0;
      for (char c : text) reports += c == '\n';
    }
    close(fds[0]);
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t nl = text.find('\n', pos);
      if (nl == std::string::npos) break;
      std::string line = text.substr(pos, nl - pos);
      pos = nl + 1;
      std::size_t blank = line.find(' ');
      if (blank != std::string::npos) roles_[line.substr(0, blank)] = std::stoi(line.substr(blank + 1));
    }
    if (reports < expectedReports) {
      stop();
      throw std::runtime_error("the helpers did not report in time");
    }
  }
  ~HelperGroup() { stop(); }
  HelperGroup(const HelperGroup&) = delete;
  HelperGroup& operator=(const HelperGroup&) = delete;

  int pid() const { return pid_; }
  int pidOf(const std::string& role) const { return roles_.at(role); }

  void stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

private:
  int pid_ = -1;
  std::map<std::string, int> roles_;
};

// A reading of this host, in a buffer grown until it fits.
inline std::vector<unsigned char> hostReading(APIRET* rc = nullptr) {
  std::vector<unsigned char> buffer(64000);
  for (;;) {
    APIRET r = hostQuerySysState(buffer.data(), static_cast<ULONG>(buffer.size()));
    if (r != ERROR_BUFFER_OVERFLOW || buffer.size() >= (64u << 20)) {
      if (rc) *rc = r;
      return buffer;
    }
    buffer.assign(buffer.size() * 2, 0);
  }
}

}  // namespace procreadtest
