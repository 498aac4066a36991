// Hands the snapshot arbitrary bytes as a reading and runs every look-up and
// fill on it. Whatever the bytes, nothing may be read outside the buffer, no
// walk may go on for ever and nothing may crash.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "snapshot/dosq.h"
#include "tests/readingbuilder/readingbuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InstalledReading reading(std::vector<unsigned char>(data, data + size));
  SysStateSnapshot s;
  std::vector<ULONG> pids;
  for (const ProcTok& t : s.procs()) pids.push_back(t.pid());
  for (ULONG pid : {0u, 1u, 2u, 65535u, 65536u, 0xFFFFFFFFu}) pids.push_back(pid);
  std::size_t total = 0;
  for (ULONG pid : pids) {
    s.fillProcessSection(pid);
    total += s.lines().size();
    total += s.sessionIdOf(pid);
    total += s.moduleName(pid).length();
  }
  s.fillGlobalSection();
  s.fillSemaphoreSection();
  s.fillSharedMemorySection();
  total += s.lines().size();
  return total == static_cast<std::size_t>(-1) ? 1 : 0;
}
