#pragma once
// Starting the helper programs of the reading tests and taking readings.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/os/hostreading.h"
#include "tests/procread/layoutview.h"

namespace procreadtest {

// How a helper is started: which program (a copy of the helper, say), as
// what first argument (the program's path when empty), and under which user
// id (the test's own when negative).
struct HelperStart {
  std::string program = PROCREAD_HELPER;
  std::string argv0;
  int uid = -1;
};

// A helper started in a process group of its own; the whole group is killed
// when the object ends.
class HelperGroup {
public:
  // Starts `procread_helper ARGS` and waits until `expectedReports` processes
  // of it have reported ("ROLE PID"); the roles and pids are kept.
  HelperGroup(std::vector<std::string> args, int expectedReports, HelperStart start = {}) {
    std::string argv0 = start.argv0.empty() ? start.program : start.argv0;
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      if (start.uid >= 0 && (setgid(static_cast<gid_t>(start.uid)) != 0 || setuid(static_cast<uid_t>(start.uid)) != 0))
        _exit(126);
      dup2(fds[1], 3);
      if (fds[0] != 3) close(fds[0]);
      if (fds[1] != 3) close(fds[1]);
      std::vector<char*> argv{argv0.data()};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(start.program.c_str(), argv.data());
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

// A reading taken the way `read` takes it, by a user without privileges:
// root reads every file, so a test run by root takes it in a child that has
// given them up (the user nobody). Empty when that child fails.
inline std::vector<unsigned char> readingAsNobody(const std::function<APIRET(void*, ULONG)>& read) {
  std::vector<unsigned char> buffer(1 << 20);
  if (geteuid() != 0) {
    if (read(buffer.data(), static_cast<ULONG>(buffer.size())) != NO_ERROR) buffer.clear();
    return buffer;
  }
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    if (read(buffer.data(), static_cast<ULONG>(buffer.size())) != NO_ERROR) _exit(3);
    std::size_t done = 0;
    while (done < buffer.size()) {
      ssize_t n = write(fds[1], buffer.data() + done, buffer.size() - done);
      if (n <= 0) _exit(4);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  buffer.clear();
  unsigned char chunk[65536];
  ssize_t n;
  while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0) buffer.insert(buffer.end(), chunk, chunk + n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) buffer.clear();
  return buffer;
}

}  // namespace procreadtest
