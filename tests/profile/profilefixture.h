#pragma once
// A fresh temporary directory for each test, holding the profile file
// kelmsort.ini, with helpers to see what lies on disk afterwards.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/iprofile.h"

namespace fs = std::filesystem;

class ProfileTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kelmsort-profile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = (dir / "kelmsort.ini").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::string contents() const { return contentsOf(file); }
  static void writeFileAt(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  void writeFile(const std::string& text) const { writeFileAt(file, text); }
  // The names of the directory's entries, to see that no temporary file
  // stays behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
  std::string file;
};

// The text of the IException that the call raises; "" when it raises none.
inline std::string exceptionText(const std::function<void()>& call) {
  try {
    call();
  } catch (const IException& e) {
    return e.text().str();
  }
  return "";
}

// Runs the call in a child process that may take at most `seconds` and 512
// MiB of address space (without the address sanitizer), so that a call that blocks or grows without end fails the
// test instead of hanging or exhausting the machine. The result is the text
// of the IException that the call raised, "" when it raised none, or a line
// beginning with "CHILD:" when the child did not end normally.
inline std::string exceptionTextInChild(const std::function<void()>& call, unsigned seconds = 10) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "CHILD: no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves far more address space than this.
    struct rlimit memory {512ul << 20, 512ul << 20};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    ::alarm(seconds);
    const std::string text = exceptionText(call);
    ssize_t ignored = ::write(pipeFds[1], text.data(), text.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return "CHILD: ended by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "CHILD: exit status " + std::to_string(WEXITSTATUS(status));
  return text;
}
