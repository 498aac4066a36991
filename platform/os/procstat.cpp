/*
 * Turns one stat line into StatFields by cutting out the pid and name around the parentheses, then
 * gathering the remaining words in an array indexed by field number. The numeric results are
 * copied from it only at the end, so a false return can still leave pid, comm and state changed.
 */
#include "platform/os/procstat.h"

#include <charconv>

namespace hostreading {

namespace {

// The last field of stat that is read; fields after 22 may be missing.
constexpr int kLastStatField = 41;

}  // namespace

bool parseStat(std::string_view text, StatFields& out) {
  std::size_t open = text.find('(');
  std::size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  {
    std::string_view head = text.substr(0, open);
    while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
    auto [p, ec] = std::from_chars(head.data(), head.data() + head.size(), out.pid);
    if (ec != std::errc() || p != head.data() + head.size()) return false;
  }
  out.comm.assign(text.substr(open + 1, close - open - 1));
  std::string_view rest = text.substr(close + 1);
  // Fields from 3 (state) on, split at blanks.
  long long numbers[kLastStatField + 1] = {};
  int field = 3;
  while (!rest.empty() && field <= kLastStatField) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\n')) rest.remove_prefix(1);
    std::size_t end = rest.find_first_of(" \n");
    std::string_view word = rest.substr(0, end);
    // The final newline leaves an empty word; counting it would let a line ending at field 21 pass
    // the check below.
    if (word.empty()) break;
    if (field == 3) {
      out.state = word.front();
    } else if (field <= 22 || field >= 40) {
      // Fields 23 to 39 are not used; some (rsslim) exceed a long long.
      long long v = 0;
      auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
      if (ec != std::errc()) return false;
      numbers[field] = v;
    }
    rest.remove_prefix(word.size());
    ++field;
  }
  // Here field is one past the last word read: a line ending at field 22 leaves 23 and passes.
  if (field <= 22) return false;
  // Negative values become 0, since a plain cast would wrap -1 to a huge count.
  auto u = [](long long v) { return v < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(v); };
  out.ppid = numbers[4];
  out.session = numbers[6];
  out.ttyNr = numbers[7];
  out.flags = u(numbers[9]);
  out.utime = u(numbers[14]);
  out.stime = u(numbers[15]);
  out.nice = numbers[19];
  out.numThreads = numbers[20];
  out.startTime = u(numbers[22]);
  // Fields 40 and 41 stay 0 when the line ends before them.
  out.rtPriority = numbers[40];
  out.policy = numbers[41];
  return true;
}

}  // namespace hostreading
