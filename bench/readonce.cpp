// Takes full readings of this host the way the program does: a first attempt
// at 64000 bytes, doubled on every ERROR_BUFFER_OVERFLOW. Prints one line:
// the readings taken, the last reading's size in bytes and its counts, and
// the milliseconds of the first reading (the module files not yet read) and
// the median of the others.
//   readonce [COUNT]     COUNT readings (default 1)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/os/sysstate.h"

namespace {
ULONG u32(const std::vector<unsigned char>& b, ULONG at) {
  return ULONG(b[at]) | ULONG(b[at + 1]) << 8 | ULONG(b[at + 2]) << 16 | ULONG(b[at + 3]) << 24;
}
}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 1;
  std::vector<unsigned char> buffer;
  APIRET rc = 0;
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    auto start = std::chrono::steady_clock::now();
    buffer.assign(64000, 0);
    while ((rc = DosQuerySysState(sysstate::kFullMask, 0, 0, 0, buffer.data(), static_cast<ULONG>(buffer.size()))) ==
               ERROR_BUFFER_OVERFLOW &&
           buffer.size() < (64u << 20))
      buffer.assign(buffer.size() * 2, 0);
    if (rc != NO_ERROR) {
      std::printf("reading failed: %u\n", rc);
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  double first = ms.empty() ? 0 : ms.front();
  std::vector<double> rest(ms.begin() + (ms.size() > 1 ? 1 : 0), ms.end());
  std::sort(rest.begin(), rest.end());
  double median = rest.empty() ? 0 : rest[rest.size() / 2];
  ULONG global = u32(buffer, sysstate::kPtrGlobalRecord) - sysStateFlatAddress(buffer.data());
  std::printf("readings %d buffer %zu first_ms %.2f median_ms %.2f processes %u threads %u modules %u\n", count,
              buffer.size(), first, median,
              u32(buffer, global + sysstate::kGlobProcessCount), u32(buffer, global + sysstate::kGlobThreadCount),
              u32(buffer, global + sysstate::kGlobModuleCount));
  return 0;
}
