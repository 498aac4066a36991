#pragma once
// The line of /proc/PID/stat (and /proc/PID/task/TID/stat): the fields that
// the host reading and the kill service use.

#include <cstdint>
#include <string>
#include <string_view>

namespace hostreading {

struct StatFields {
  int pid = 0;
  std::string comm;
  char state = '?';
  long long ppid = 0, session = 0, ttyNr = 0;
  std::uint64_t flags = 0;  // the kernel's PF_* flags of the task
  std::uint64_t utime = 0, stime = 0, startTime = 0;
  long long nice = 0, numThreads = 0;
  long long rtPriority = 0, policy = 0;
};

// The kernel's flag of a kernel thread (PF_KTHREAD of linux/sched.h).
inline constexpr std::uint64_t kKernelThreadFlag = 0x00200000;

// "pid (comm) state ppid pgrp session tty_nr ...": the name may hold blanks
// and parentheses, so it runs to the last ')'. False for a line that does
// not reach field 22 (the start time) or holds a field that is no number.
bool parseStat(std::string_view text, StatFields& out);

}  // namespace hostreading
