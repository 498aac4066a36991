/*
 * Starts child processes by fork and, for programs, exec with standard output on a pipe, and hands
 * each to a Child that owns its process id and the pipe's read end. An id or descriptor of -1
 * means nothing is owned: moves, reaping and release set it, so that no process is signalled or
 * reaped twice through a Child. Waiting and reading poll against a steady-clock deadline.
 */
#include "childprocess.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace osproctest {

Child::Child(Child&& other) noexcept : pid_(other.pid_), output_(other.output_), pending_(std::move(other.pending_)) {
  other.pid_ = -1;
  other.output_ = -1;
}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = other.pid_;
    output_ = other.output_;
    pending_ = std::move(other.pending_);
    other.pid_ = -1;
    other.output_ = -1;
  }
  return *this;
}

Child::~Child() { release(); }

void Child::release() {
  // The guard matters because kill with -1 would signal every process the test may signal. The
  // kill comes first, since waiting on an idle child would otherwise block forever.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (output_ >= 0) {
    ::close(output_);
    output_ = -1;
  }
}

bool Child::running() {
  if (pid_ <= 0) return false;
  // A peek that leaves an ended child unreaped.
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  // While the child has not ended, waitid succeeds and si_pid stays 0.
  return info.si_pid == 0;
}

std::optional<int> Child::waitFor(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (pid_ > 0) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Once reaped, the number may go to a new process, so it must be forgotten before release
      // can signal it.
      pid_ = -1;
      return status;
    }
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

int Child::endWith(int signal) {
  if (pid_ <= 0) throw std::logic_error("no child to end");
  ::kill(pid_, signal);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

std::optional<std::string> Child::readLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Text already read is searched first: after a read of "a\nb" this call returns "a", and "b"
    // stays in pending_ for the next call.
    auto newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (output_ < 0 || left.count() <= 0) return std::nullopt;
    pollfd ready{output_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char chunk[256];
    ssize_t got = ::read(output_, chunk, sizeof chunk);
    if (got <= 0) return std::nullopt;
    pending_.append(chunk, static_cast<std::size_t>(got));
  }
}

Child startIdleChild() {
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    for (;;) ::pause();
  }
  return Child(pid, -1);
}

Child startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    // putenv keeps the pointer itself; the strings live until exec replaces the child's image.
    for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  // With the parent's write end closed, readLine sees end of file once no process holds the pipe's
  // other end.
  return Child(pid, pipeEnds[0]);
}

unsigned long long startTimeOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The command name may itself contain spaces or ')', so fields are counted from the last one: in
  // "7 (a) b) S 1" field 3 is "S".
  auto close = line.rfind(')');
  if (close == std::string::npos) throw std::runtime_error("no stat for process " + std::to_string(pid));
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  // Fields 3 to 21, then the start time.
  for (int i = 3; i <= 21; ++i) fields >> field;
  unsigned long long start = 0;
  fields >> start;
  return start;
}

}  // namespace osproctest
