/*
 * Takes one reading of the system in the constructor and answers every later query from it. The
 * raw bytes and the report that indexes them are kept together behind reading_; when the call
 * fails that pointer stays null and queries go to one shared empty report. The section fills build
 * their text in scratchLines_ and then move it to lines_.
 */
#include "snapshot/dosq.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <utility>

#include "platform/os/sysstate.h"
#include "snapshot/readingreport.h"

// The buffer of a successful reading and the checked, indexed report over it.
struct SysStateSnapshot::Reading {
  explicit Reading(std::vector<unsigned char> bytes)
      : buffer(std::move(bytes)), report(buffer.data(), buffer.size(), sysStateFlatAddress(buffer.data())) {}

  // Must stay declared before report: members are initialized in this order, and report takes its
  // address and size from the filled buffer.
  std::vector<unsigned char> buffer;
  ReadingReport report;
};

namespace {
// What a failed reading answers: a reading without any records.
const ReadingReport& emptyReport() {
  static const ReadingReport empty;
  return empty;
}
}  // namespace

SysStateSnapshot::SysStateSnapshot() {
  // A reading that does not fit is taken again in a buffer twice as large,
  // up to kMaxBufferSize; the last attempt uses that size exactly.
  ULONG size = kInitialBufferSize;
  std::vector<unsigned char> buffer;
  APIRET rc = NO_ERROR;
  for (;;) {
    buffer.assign(size, 0);
    rc = DosQuerySysState(sysstate::kFullMask, 0, 0, 0, buffer.data(), size);
    if (rc != ERROR_BUFFER_OVERFLOW || size >= kMaxBufferSize) break;
    // Doubling in 64 bits cannot wrap before the cap applies. The sizes run 64000, 128000 and so
    // on to 65536000, then 67108864 instead of 131072000: twelve attempts at most.
    size = static_cast<ULONG>(std::min<std::uint64_t>(std::uint64_t{size} * 2, kMaxBufferSize));
  }
  if (rc != NO_ERROR) {
    std::cout << "Error in Call Dos32QuerySysState. Rc is " << rc << "." << std::endl;
    return;
  }
  // reading_ has to be set before the list is built, since report() answers from the empty report
  // while it is null.
  reading_ = std::make_unique<Reading>(std::move(buffer));
  buildProcessList();
}

SysStateSnapshot::~SysStateSnapshot() = default;

bool SysStateSnapshot::isValid() const { return reading_ != nullptr; }

const ReadingReport& SysStateSnapshot::report() const { return reading_ ? reading_->report : emptyReport(); }

void SysStateSnapshot::buildProcessList() {
  scratchProcs_.removeAll();
  procs_.removeAll();
  for (const ReadingReport::ProcessEntry& p : report().processEntries())
    scratchProcs_.add(ProcTok(moduleName(p.moduleHandle), p.pid, p.ppid));
  procs_.replaceBy(scratchProcs_);
  scratchProcs_.removeAll();
}

IString SysStateSnapshot::moduleName(ULONG moduleHandle) const { return report().moduleName(moduleHandle); }

ULONG SysStateSnapshot::sessionIdOf(ULONG pid) const { return report().sessionIdOf(pid); }

void SysStateSnapshot::publishScratchLines() {
  lines_.clear();
  // Splicing relinks the nodes without copying the text and leaves scratchLines_ empty.
  lines_.splice(lines_.end(), scratchLines_);
}

void SysStateSnapshot::fillProcessSection(ULONG pid) {
  scratchLines_.clear();
  report().appendProcessReport(pid, scratchLines_);
  publishScratchLines();
}

void SysStateSnapshot::fillModuleSection(ULONG moduleHandle) { report().appendModuleSection(moduleHandle, scratchLines_); }

void SysStateSnapshot::fillGlobalSection() {
  scratchLines_.clear();
  report().appendGlobalSection(scratchLines_);
  publishScratchLines();
}

void SysStateSnapshot::fillSemaphoreSection() {
  scratchLines_.clear();
  report().appendSemaphoreSection(scratchLines_);
  publishScratchLines();
}

void SysStateSnapshot::fillSharedMemorySection() {
  scratchLines_.clear();
  report().appendSharedMemorySection(scratchLines_);
  publishScratchLines();
}
