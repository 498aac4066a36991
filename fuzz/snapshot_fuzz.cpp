// Hands arbitrary bytes to the snapshot as a reading and runs every look-up
// and fill on it. Whatever the bytes, nothing may be read outside the buffer,
// no walk may go on for ever and nothing may crash.
//
// The snapshot's own buffer is at least 64000 bytes, so a short input is
// followed by zeros that are still inside it. The same bytes therefore also
// go through the report directly, in a heap copy of exactly their size, where
// the address sanitizer sees any read past the last byte.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/os/sysstate.h"
#include "snapshot/dosq.h"
#include "snapshot/readingreport.h"
#include "tests/readingbuilder/readingbuilder.h"

namespace {
const ULONG kPids[] = {0u, 1u, 2u, 65535u, 65536u, 0xFFFFFFFFu};

std::size_t runSnapshot(const std::uint8_t* data, std::size_t size) {
  InstalledReading reading(std::vector<unsigned char>(data, data + size));
  SysStateSnapshot s;
  std::vector<ULONG> pids(std::begin(kPids), std::end(kPids));
  for (const ProcTok& t : s.procs()) pids.push_back(t.pid());
  std::size_t total = 0;
  for (ULONG pid : pids) {
    s.fillProcessSection(pid);
    total += s.lines().size() + s.sessionIdOf(pid) + s.moduleName(pid).length();
  }
  s.fillGlobalSection();
  s.fillSemaphoreSection();
  s.fillSharedMemorySection();
  return total + s.lines().size();
}

std::size_t runExactReport(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_unique<unsigned char[]>(size);
  std::copy(data, data + size, bytes.get());
  ReadingReport report(bytes.get(), size, sysStateFlatAddress(bytes.get()));
  std::vector<ULONG> pids(std::begin(kPids), std::end(kPids));
  std::vector<ULONG> handles{0, 1, 2, 0x10000};
  for (const auto& p : report.processEntries()) {
    pids.push_back(p.pid);
    handles.push_back(p.moduleHandle);
  }
  ReadingReport::LineList lines;
  std::size_t total = 0;
  for (ULONG pid : pids) {
    report.appendProcessReport(pid, lines);
    total += report.sessionIdOf(pid);
  }
  for (ULONG handle : handles) total += report.moduleName(handle).length();
  report.appendGlobalSection(lines);
  report.appendSemaphoreSection(lines);
  report.appendSharedMemorySection(lines);
  return total + lines.size();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t total = runSnapshot(data, size) + runExactReport(data, size);
  return total == static_cast<std::size_t>(-1) ? 1 : 0;
}
