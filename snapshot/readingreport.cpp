/*
 * Turns one raw reading into look-ups and lines of text. The constructor indexes the process and
 * module records by their 16-bit ids, storing offsets into the buffer rather than copies, and the
 * other methods read the fields through view_ at those offsets. The buffer must therefore outlive
 * the report. The append methods add to the end of the caller's list and never clear it.
 */
#include "snapshot/readingreport.h"

#include "platform/os/sysstate.h"
#include "snapshot/reportformat.h"

using namespace sysstate;
using namespace reportformat;

ReadingReport::ReadingReport() : view_(nullptr, 0, 0) {}

ReadingReport::ReadingReport(const unsigned char* data, std::size_t size, ULONG flatBase)
    : view_(data, size, flatBase), processes_(view_.processes()) {
  firstProcessOf_.reserve(processes_.size());
  // try_emplace leaves an existing entry alone, so the first record of a repeated id wins: with id
  // 5 at offsets 100 and 300, the index keeps 100.
  for (ULONG offset : processes_) firstProcessOf_.try_emplace(view_.u16(offset + kProcPid), offset);
  // Modules keep all records of a handle, in the view's order, because the module section prints
  // each of them.
  for (ULONG offset : view_.modules()) modulesOf_[view_.u16(offset + kModHandle)].push_back(offset);
}

// Lists repeated process ids too, since it walks processes_ and not the index of first records.
std::vector<ReadingReport::ProcessEntry> ReadingReport::processEntries() const {
  std::vector<ProcessEntry> entries;
  entries.reserve(processes_.size());
  for (ULONG offset : processes_)
    entries.push_back({view_.u16(offset + kProcPid), view_.u16(offset + kProcPpid),
                       view_.u16(offset + kProcModuleHandle)});
  return entries;
}

std::optional<ULONG> ReadingReport::processOf(ULONG pid) const {
  // An id above 65535 matches no 16-bit field.
  if (pid > 0xFFFF) return std::nullopt;
  // Without the range check above, the cast would fold 65541 to 5 and find an unrelated process.
  auto it = firstProcessOf_.find(static_cast<USHORT>(pid));
  if (it == firstProcessOf_.end()) return std::nullopt;
  return it->second;
}

// The result points into modulesOf_ and is null for an unknown handle. A vector found here is
// never empty, because the constructor creates an entry only to push an offset into it.
const std::vector<ULONG>* ReadingReport::modulesWith(ULONG handle) const {
  if (handle > 0xFFFF) return nullptr;
  auto it = modulesOf_.find(static_cast<USHORT>(handle));
  return it == modulesOf_.end() ? nullptr : &it->second;
}

IString ReadingReport::nameOfModule(ULONG offset) const {
  // A null name, or one that points outside the buffer, is the empty text.
  auto name = view_.target(view_.u32(offset + kModName));
  return name ? view_.text(*name) : IString();
}

IString ReadingReport::moduleName(ULONG moduleHandle) const {
  const std::vector<ULONG>* records = modulesWith(moduleHandle);
  // The first record decides the name when several share the handle.
  return records ? nameOfModule(records->front()) : IString();
}

ULONG ReadingReport::sessionIdOf(ULONG pid) const {
  auto offset = processOf(pid);
  return offset ? view_.u32(*offset + kProcSessionId) : 0;
}

void ReadingReport::appendModuleSection(ULONG moduleHandle, LineList& out) const {
  // The heading goes out before the look-up, so an unknown handle still yields this one line.
  out.push_back("Module section:");
  const std::vector<ULONG>* records = modulesWith(moduleHandle);
  if (!records) return;
  const ReadingView& v = view_;
  for (ULONG m : *records) {
    // The view has checked that the record with its inline handles lies in
    // the buffer.
    const ULONG importCount = v.u32(m + kModImportCount);
    out.push_back("   name: " + nameOfModule(m));
    out.push_back("   handle: " + hexText(v.u16(m + kModHandle)));
    out.push_back("   type: " + decimal(v.u16(m + kModType)));
    out.push_back("   reference count: " + decimal(importCount));
    if (importCount != 0) {
      std::vector<USHORT> imports;
      imports.reserve(importCount);
      // The handles lie inside the record, two bytes each: the fourth one (i = 3) is at
      // kModImportHandles + 6.
      for (ULONG i = 0; i < importCount; ++i) imports.push_back(v.u16(m + kModImportHandles + 2 * i));
      out.push_back(handleRow(imports, RowForm::plain));
    }
    out.push_back("   segment count: " + decimal(v.u32(m + kModObjectCount)));
    // Handle 0 is reported for its first record only.
    if (moduleHandle == 0) break;
  }
}

void ReadingReport::appendProcessReport(ULONG pid, LineList& out) const {
  std::optional<ULONG> record = processOf(pid);
  // An unknown process gives both headings and nothing below them, in the same order as the full
  // report.
  if (!record) {
    out.push_back("Module section:");
    out.push_back("Process section:");
    return;
  }
  const ReadingView& v = view_;
  const ULONG p = *record;
  appendModuleSection(v.u16(p + kProcModuleHandle), out);

  const ULONG threadCount = v.u16(p + kProcThreadCount);
  out.push_back("Process section:");
  out.push_back("PID: " + decimal(v.u16(p + kProcPid)));
  out.push_back("   PPID: " + decimal(v.u16(p + kProcPpid)));
  out.push_back("   type: " + hexText(v.u32(p + kProcType)));
  out.push_back("   state:" + hexText(v.u32(p + kProcState)));
  out.push_back("   session id: " + decimal(v.u32(p + kProcSessionId)));
  out.push_back("   # of threads: " + decimal(threadCount));

  // The view lists a process only when its thread records lie in the buffer.
  if (threadCount != 0) {
    // Dereferenced without a test on the strength of that check. It stands inside the count test,
    // so the pointer of a process with no threads is not followed.
    const ULONG threads = *v.target(v.u32(p + kProcThreads));
    for (ULONG i = 0; i < threadCount; ++i) {
      // Thread records follow one another at a fixed size, so the third begins two record sizes
      // after the first.
      const ULONG t = threads + i * kThreadRecordSize;
      out.push_back("       TID: " + decimal(v.u16(t + kThreadTid)));
      out.push_back("      slot: " + hexText(v.u16(t + kThreadSlot)));
      out.push_back("      sleepid: " + hexText(v.u32(t + kThreadSleepId)));
      out.push_back("      priority: " + hexText(v.u32(t + kThreadPriority)));
      // Both labels are sixteen characters: the times begin in column 17.
      out.push_back("      systime:  " + timeText(v.u32(t + kThreadSystemTime)));
      out.push_back("      usertime: " + timeText(v.u32(t + kThreadUserTime)));
      out.push_back("      state: " + byteText(v.u8(t + kThreadState)));
    }
  }

  // Pairs the count field of a handle array with the field that points to the array, so that one
  // loop prints all three kinds. The order of the table is the order of the output.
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
    out.push_back(list.label + decimal(count));
    if (count == 0) continue;
    // The count is shown as the record holds it; an array that does not lie
    // wholly in the buffer cannot be shown and gives no row.
    if (auto handles = v.u16Array(v.u32(p + list.pointerField), count))
      out.push_back(handleRow(*handles, RowForm::separated));
  }
}

void ReadingReport::appendGlobalSection(LineList& out) const {
  out.push_back("Global section:");
  if (auto g = view_.globalRecord()) {
    // Processes first, although the record holds the thread count first.
    out.push_back("   # of processes: " + decimal(view_.u32(*g + kGlobProcessCount)));
    out.push_back("   # of threads: " + decimal(view_.u32(*g + kGlobThreadCount)));
    out.push_back("   # of modules: " + decimal(view_.u32(*g + kGlobModuleCount)));
  }
}

void ReadingReport::appendSemaphoreSection(LineList& out) const {
  out.push_back("Semaphore section: ");
  auto h = view_.sem16Header();
  // Without a header only the heading is written, and the records are not looked at.
  if (!h) return;
  const ReadingView& v = view_;
  out.push_back("   sema 16 index: " + hexText(v.u32(*h + kSem16HeaderIndex)));
  for (ULONG s : v.sem16Records()) {
    out.push_back("   reference count: " + decimal(v.u16(s + kSemRefCount)));
    out.push_back("   flags: " + byteText(v.u8(s + kSemFlags)));
    out.push_back("   proc count: " + byteText(v.u8(s + kSemProcCount)));
    out.push_back("   index: " + hexText(v.u16(s + kSemIndex)));
    // The name is stored in the record itself, unlike a module's, which is reached through a
    // pointer. Widening the offset first keeps the sum from wrapping at 32 bits.
    out.push_back("   name: " + v.text(std::uint64_t{s} + kSemName));
  }
}

void ReadingReport::appendSharedMemorySection(LineList& out) const {
  out.push_back("Shared Memory section:");
  const ReadingView& v = view_;
  for (ULONG s : v.sharedMemRecords()) {
    // This line alone begins with a line feed and four blanks.
    out.push_back("\n    handle: " + hexText(v.u16(s + kShmHandle)));
    out.push_back("   selector: " + decimal(v.u16(s + kShmSelector)));
    out.push_back("   reference count: " + decimal(v.u16(s + kShmRefCount)));
    out.push_back("   name: " + v.text(std::uint64_t{s} + kShmName));
  }
}
