#include "snapshot/dosq.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <unordered_map>
#include <utility>

#include "platform/os/sysstate.h"
#include "snapshot/readingview.h"
#include "snapshot/reportformat.h"

using namespace sysstate;
using namespace reportformat;

// The buffer of a successful reading, the checked view of it, and the chains
// walked once: every look-up and fill works from these lists and indexes, so
// a look-up costs no walk of a chain. Each index keeps the first record of a
// key in chain order, which is the record a walk from the chain's start would
// find.
struct SysStateSnapshot::Reading {
  explicit Reading(std::vector<unsigned char> bytes)
      : buffer(std::move(bytes)), view(buffer.data(), buffer.size(), sysStateFlatAddress(buffer.data())) {
    processes = view.processes();
    firstProcessOf.reserve(processes.size());
    for (ULONG offset : processes) firstProcessOf.try_emplace(view.u16(offset + kProcPid), offset);
    modules = view.modules();
    for (ULONG offset : modules) modulesOf[view.u16(offset + kModHandle)].push_back(offset);
  }

  // The first process record with that id, if any. An id above 65535 matches
  // no 16-bit field.
  std::optional<ULONG> processOf(ULONG pid) const {
    if (pid > 0xFFFF) return std::nullopt;
    auto it = firstProcessOf.find(static_cast<USHORT>(pid));
    if (it == firstProcessOf.end()) return std::nullopt;
    return it->second;
  }
  // The module records with that handle, in chain order; null when none.
  const std::vector<ULONG>* modulesWith(ULONG handle) const {
    if (handle > 0xFFFF) return nullptr;
    auto it = modulesOf.find(static_cast<USHORT>(handle));
    return it == modulesOf.end() ? nullptr : &it->second;
  }

  std::vector<unsigned char> buffer;
  ReadingView view;
  std::vector<ULONG> processes;
  std::unordered_map<USHORT, ULONG> firstProcessOf;
  std::vector<ULONG> modules;
  std::unordered_map<USHORT, std::vector<ULONG>> modulesOf;
};

SysStateSnapshot::SysStateSnapshot() {
  // A reading that does not fit is taken again in a buffer twice as large,
  // up to kMaxBufferSize; the last attempt uses that size exactly.
  ULONG size = kInitialBufferSize;
  std::vector<unsigned char> buffer;
  APIRET rc = NO_ERROR;
  for (;;) {
    buffer.assign(size, 0);
    rc = DosQuerySysState(kFullMask, 0, 0, 0, buffer.data(), size);
    if (rc != ERROR_BUFFER_OVERFLOW || size >= kMaxBufferSize) break;
    size = static_cast<ULONG>(std::min<std::uint64_t>(std::uint64_t{size} * 2, kMaxBufferSize));
  }
  if (rc != NO_ERROR) {
    std::cout << "Error in Call Dos32QuerySysState. Rc is " << rc << "." << std::endl;
    return;
  }
  reading_ = std::make_unique<Reading>(std::move(buffer));
  buildProcessList();
}

SysStateSnapshot::~SysStateSnapshot() = default;

bool SysStateSnapshot::isValid() const { return reading_ != nullptr; }

void SysStateSnapshot::buildProcessList() {
  scratchProcs_.removeAll();
  procs_.removeAll();
  if (reading_) {
    const ReadingView& v = reading_->view;
    for (ULONG offset : reading_->processes)
      scratchProcs_.add(ProcTok(moduleName(v.u16(offset + kProcModuleHandle)), v.u16(offset + kProcPid),
                                v.u16(offset + kProcPpid)));
  }
  procs_.replaceBy(scratchProcs_);
  scratchProcs_.removeAll();
}

IString SysStateSnapshot::moduleName(ULONG moduleHandle) const {
  if (!reading_) return IString();
  const std::vector<ULONG>* records = reading_->modulesWith(moduleHandle);
  if (!records) return IString();
  return nameOfModule(records->front());
}

ULONG SysStateSnapshot::sessionIdOf(ULONG pid) const {
  if (!reading_) return 0;
  auto offset = reading_->processOf(pid);
  return offset ? reading_->view.u32(*offset + kProcSessionId) : 0;
}

IString SysStateSnapshot::nameOfModule(ULONG offset) const {
  // A null name, or one that points outside the buffer, is the empty text.
  const ReadingView& v = reading_->view;
  auto name = v.target(v.u32(offset + kModName));
  return name ? v.text(*name) : IString();
}

void SysStateSnapshot::publishScratchLines() {
  lines_.clear();
  lines_.splice(lines_.end(), scratchLines_);
}

void SysStateSnapshot::fillProcessSection(ULONG pid) {
  scratchLines_.clear();
  std::optional<ULONG> record = reading_ ? reading_->processOf(pid) : std::nullopt;
  if (!record) {
    scratchLines_.push_back("Module section:");
    scratchLines_.push_back("Process section:");
    publishScratchLines();
    return;
  }
  const ReadingView& v = reading_->view;
  const ULONG p = *record;
  fillModuleSection(v.u16(p + kProcModuleHandle));

  const ULONG threadCount = v.u16(p + kProcThreadCount);
  scratchLines_.push_back("Process section:");
  scratchLines_.push_back("PID: " + decimal(v.u16(p + kProcPid)));
  scratchLines_.push_back("   PPID: " + decimal(v.u16(p + kProcPpid)));
  scratchLines_.push_back("   type: " + hexText(v.u32(p + kProcType)));
  scratchLines_.push_back("   state:" + hexText(v.u32(p + kProcState)));
  scratchLines_.push_back("   session id: " + decimal(v.u32(p + kProcSessionId)));
  scratchLines_.push_back("   # of threads: " + decimal(threadCount));

  // The reading view has checked that the thread records lie in the buffer.
  if (threadCount != 0) {
    const ULONG threads = *v.target(v.u32(p + kProcThreads));
    for (ULONG i = 0; i < threadCount; ++i) {
      const ULONG t = threads + i * kThreadRecordSize;
      scratchLines_.push_back("       TID: " + decimal(v.u16(t + kThreadTid)));
      scratchLines_.push_back("      slot: " + hexText(v.u16(t + kThreadSlot)));
      scratchLines_.push_back("      sleepid: " + hexText(v.u32(t + kThreadSleepId)));
      scratchLines_.push_back("      priority: " + hexText(v.u32(t + kThreadPriority)));
      scratchLines_.push_back("      systime:  " + timeText(v.u32(t + kThreadSystemTime)));
      scratchLines_.push_back("      usertime: " + timeText(v.u32(t + kThreadUserTime)));
      scratchLines_.push_back("      state: " + byteText(v.u8(t + kThreadState)));
    }
  }

  struct HandleList {
    const char* label;
    ULONG countField;
    ULONG pointerField;
  };
  static constexpr HandleList lists[] = {
      {"   # of 16 bit sema: ", kProcSem16Count, kProcSem16Handles},
      {"   # of dlls: ", kProcLibraryCount, kProcLibraryHandles},
      {"   # of shrmem: ", kProcSharedMemCount, kProcSharedMemHandles},
  };
  for (const HandleList& list : lists) {
    const ULONG count = v.u16(p + list.countField);
    scratchLines_.push_back(list.label + decimal(count));
    if (count == 0) continue;
    // The count is shown as the record holds it; an array that does not lie
    // wholly in the buffer cannot be shown and gives no row.
    if (auto handles = v.u16Array(v.u32(p + list.pointerField), count))
      scratchLines_.push_back(handleRow(*handles, RowForm::separated));
  }
  publishScratchLines();
}

void SysStateSnapshot::fillModuleSection(ULONG moduleHandle) {
  scratchLines_.push_back("Module section:");
  const std::vector<ULONG>* records = reading_ ? reading_->modulesWith(moduleHandle) : nullptr;
  if (!records) return;
  const ReadingView& v = reading_->view;
  for (ULONG m : *records) {
    const ULONG importCount = v.u32(m + kModImportCount);
    scratchLines_.push_back("   name: " + nameOfModule(m));
    scratchLines_.push_back("   handle: " + hexText(v.u16(m + kModHandle)));
    scratchLines_.push_back("   type: " + decimal(v.u16(m + kModType)));
    scratchLines_.push_back("   reference count: " + decimal(importCount));
    if (importCount != 0) {
      // The reading view has checked that the inline handles lie in the buffer.
      std::vector<USHORT> imports;
      imports.reserve(importCount);
      for (ULONG i = 0; i < importCount; ++i) imports.push_back(v.u16(m + kModImportHandles + 2 * i));
      scratchLines_.push_back(handleRow(imports, RowForm::plain));
    }
    scratchLines_.push_back("   segment count: " + decimal(v.u32(m + kModObjectCount)));
    // Handle 0 is reported for its first record only.
    if (moduleHandle == 0) break;
  }
}

void SysStateSnapshot::fillGlobalSection() {
  scratchLines_.clear();
  scratchLines_.push_back("Global section:");
  if (auto g = reading_ ? reading_->view.globalRecord() : std::nullopt) {
    const ReadingView& v = reading_->view;
    scratchLines_.push_back("   # of processes: " + decimal(v.u32(*g + kGlobProcessCount)));
    scratchLines_.push_back("   # of threads: " + decimal(v.u32(*g + kGlobThreadCount)));
    scratchLines_.push_back("   # of modules: " + decimal(v.u32(*g + kGlobModuleCount)));
  }
  publishScratchLines();
}

void SysStateSnapshot::fillSemaphoreSection() {
  scratchLines_.clear();
  scratchLines_.push_back("Semaphore section: ");
  if (auto h = reading_ ? reading_->view.sem16Header() : std::nullopt) {
    const ReadingView& v = reading_->view;
    scratchLines_.push_back("   sema 16 index: " + hexText(v.u32(*h + kSem16HeaderIndex)));
    for (ULONG s : v.sem16Records()) {
      scratchLines_.push_back("   reference count: " + decimal(v.u16(s + kSemRefCount)));
      scratchLines_.push_back("   flags: " + byteText(v.u8(s + kSemFlags)));
      scratchLines_.push_back("   proc count: " + byteText(v.u8(s + kSemProcCount)));
      scratchLines_.push_back("   index: " + hexText(v.u16(s + kSemIndex)));
      scratchLines_.push_back("   name: " + v.text(std::uint64_t{s} + kSemName));
    }
  }
  publishScratchLines();
}

void SysStateSnapshot::fillSharedMemorySection() {
  scratchLines_.clear();
  scratchLines_.push_back("Shared Memory section:");
  if (reading_) {
    const ReadingView& v = reading_->view;
    for (ULONG s : v.sharedMemRecords()) {
      // This line alone begins with a line feed and four blanks.
      scratchLines_.push_back("\n    handle: " + hexText(v.u16(s + kShmHandle)));
      scratchLines_.push_back("   selector: " + decimal(v.u16(s + kShmSelector)));
      scratchLines_.push_back("   reference count: " + decimal(v.u16(s + kShmRefCount)));
      scratchLines_.push_back("   name: " + v.text(std::uint64_t{s} + kShmName));
    }
  }
  publishScratchLines();
}
