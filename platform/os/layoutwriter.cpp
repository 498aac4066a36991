#include "platform/os/layoutwriter.h"

#include <algorithm>
#include <cstring>

#include "platform/os/sysstate.h"

namespace hostreading {
namespace {

using namespace sysstate;

std::size_t align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }
std::size_t textSize(const std::string& s) { return std::min(s.size(), kMaxText) + 1; }
std::size_t moduleSize(const LayoutModule& m) {
  return align4(kModImportHandles + 2 * m.importHandles.size()) + align4(textSize(m.name));
}
std::size_t handleArraySize(const std::vector<USHORT>& v) { return align4(2 * v.size()); }

// The section sizes, in the order in which they are laid out.
struct Plan {
  std::size_t processChain = 0;  // records, threads, end record
  std::size_t handleArrays = 0;
  std::size_t modules = 0;
  std::size_t semaphores = 0;  // header and records
  std::size_t sharedMem = 0;
  std::size_t total() const {
    return kPointerRecordSize + kGlobalRecordSize + processChain + handleArrays + modules + semaphores + sharedMem;
  }
};

Plan plan(const LayoutReading& r) {
  Plan p;
  for (const auto& proc : r.processes) {
    p.processChain += kProcRecordSize + kThreadRecordSize * proc.threads.size();
    p.handleArrays += handleArraySize(proc.sem16Handles) + handleArraySize(proc.libraryHandles) +
                      handleArraySize(proc.sharedMemHandles);
  }
  p.processChain += kEndRecordSize;
  for (const auto& m : r.modules) p.modules += moduleSize(m);
  if (!r.semaphores.empty()) {
    p.semaphores = kSem16HeaderSize;
    for (const auto& s : r.semaphores) p.semaphores += align4(kSemName + textSize(s.name));
  }
  for (const auto& s : r.sharedMem) p.sharedMem += align4(kShmName + textSize(s.name));
  return p;
}

// Little-endian stores at an offset of the buffer; the plan guarantees that
// each lies inside it.
class Writer {
public:
  Writer(unsigned char* base, ULONG flat) : base_(base), flat_(flat) {}
  void u8(std::size_t at, UCHAR v) { base_[at] = v; }
  void u16(std::size_t at, USHORT v) {
    base_[at] = static_cast<unsigned char>(v);
    base_[at + 1] = static_cast<unsigned char>(v >> 8);
  }
  void u32(std::size_t at, ULONG v) {
    for (int i = 0; i < 4; ++i) base_[at + i] = static_cast<unsigned char>(v >> (8 * i));
  }
  void pointer(std::size_t at, std::size_t target) { u32(at, flat_ + static_cast<ULONG>(target)); }
  void text(std::size_t at, const std::string& s) {
    std::size_t n = std::min(s.size(), kMaxText);
    // Every text comes from the host: a name, a path or an argument word
    // that any user may choose. A terminator inside it would cut it, and a
    // control character (a line feed, an escape) would reach the report's
    // lines and the tree's names as it stands, so each byte below 0x20 and
    // 0x7F is written as '?', as ps shows them.
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      base_[at + i] = c < 0x20 || c == 0x7F ? static_cast<unsigned char>('?') : c;
    }
    base_[at + n] = 0;
  }
  // Writes `v` at `at` and returns the offset after it.
  std::size_t handles(std::size_t at, const std::vector<USHORT>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) u16(at + 2 * i, v[i]);
    return at + handleArraySize(v);
  }

private:
  unsigned char* base_;
  ULONG flat_;
};

}  // namespace

std::size_t layoutSize(const LayoutReading& reading) { return plan(reading).total(); }

APIRET writeLayout(const LayoutReading& r, void* buffer, ULONG size) {
  // A count wider than its 16-bit field would break the chain that readers
  // walk by it; the builder never hands one over.
  for (const auto& proc : r.processes) {
    if (proc.threads.size() > 0xFFFF || proc.sem16Handles.size() > 0xFFFF || proc.libraryHandles.size() > 0xFFFF ||
        proc.sharedMemHandles.size() > 0xFFFF)
      return ERROR_INVALID_PARAMETER;
  }
  Plan p = plan(r);
  std::size_t total = p.total();
  ULONG flat = sysStateFlatAddress(buffer);
  if (total > size || total > 0xFFFFFFFFull - flat) return ERROR_BUFFER_OVERFLOW;
  auto* base = static_cast<unsigned char*>(buffer);
  std::memset(base, 0, total);
  Writer w(base, flat);

  const std::size_t global = kPointerRecordSize;
  const std::size_t chain = global + kGlobalRecordSize;
  std::size_t arrays = chain + p.processChain;
  const std::size_t modules = arrays + p.handleArrays;
  const std::size_t semaphores = modules + p.modules;
  const std::size_t sharedMem = semaphores + p.semaphores;

  // Pointer record.
  w.pointer(kPtrGlobalRecord, global);
  w.pointer(kPtrFirstProcess, chain);
  if (!r.semaphores.empty()) w.pointer(kPtrSem16Header, semaphores);
  if (!r.sharedMem.empty()) w.pointer(kPtrFirstSharedMem, sharedMem);
  if (!r.modules.empty()) w.pointer(kPtrFirstModule, modules);

  // Global record.
  std::size_t threads = 0;
  for (const auto& proc : r.processes) threads += proc.threads.size();
  w.u32(global + kGlobThreadCount, static_cast<ULONG>(std::min<std::size_t>(threads, 0xFFFFFFFFu)));
  w.u32(global + kGlobProcessCount, static_cast<ULONG>(r.processes.size()));
  w.u32(global + kGlobModuleCount, static_cast<ULONG>(r.modules.size()));

  // Process chain: each record followed by its threads; the handle arrays lie
  // after the chain's end record.
  std::size_t at = chain;
  for (const auto& proc : r.processes) {
    // A process record's type word: 1, the one value this layer writes for a
    // process (3 is kept for the end of the chain).
    w.u32(at + kProcRecordType, 1);
    w.pointer(at + kProcThreads, at + kProcRecordSize);
    w.u16(at + kProcPid, proc.pid);
    w.u16(at + kProcPpid, proc.ppid);
    w.u32(at + kProcType, proc.type);
    w.u32(at + kProcState, proc.state);
    w.u32(at + kProcSessionId, proc.sessionId);
    w.u16(at + kProcModuleHandle, proc.moduleHandle);
    w.u16(at + kProcThreadCount, static_cast<USHORT>(proc.threads.size()));
    w.u16(at + kProcSem16Count, static_cast<USHORT>(proc.sem16Handles.size()));
    w.u16(at + kProcLibraryCount, static_cast<USHORT>(proc.libraryHandles.size()));
    w.u16(at + kProcSharedMemCount, static_cast<USHORT>(proc.sharedMemHandles.size()));
    const std::pair<ULONG, const std::vector<USHORT>*> lists[] = {{kProcSem16Handles, &proc.sem16Handles},
                                                                  {kProcLibraryHandles, &proc.libraryHandles},
                                                                  {kProcSharedMemHandles, &proc.sharedMemHandles}};
    for (const auto& [field, list] : lists) {
      if (list->empty()) continue;
      w.pointer(at + field, arrays);
      arrays = w.handles(arrays, *list);
    }
    std::size_t t = at + kProcRecordSize;
    for (const auto& th : proc.threads) {
      w.u16(t + kThreadTid, th.tid);
      w.u16(t + kThreadSlot, th.slot);
      w.u32(t + kThreadSleepId, th.sleepId);
      w.u32(t + kThreadPriority, th.priority);
      w.u32(t + kThreadSystemTime, th.systemTime);
      w.u32(t + kThreadUserTime, th.userTime);
      w.u8(t + kThreadState, th.state);
      t += kThreadRecordSize;
    }
    at = t;
  }
  w.u32(at + kProcRecordType, kEndOfProcesses);

  // Module chain.
  at = modules;
  for (std::size_t i = 0; i < r.modules.size(); ++i) {
    const auto& m = r.modules[i];
    std::size_t next = at + moduleSize(m);
    if (i + 1 < r.modules.size()) w.pointer(at + kModNext, next);
    w.u16(at + kModHandle, m.handle);
    w.u16(at + kModType, m.type);
    w.u32(at + kModImportCount, static_cast<ULONG>(m.importHandles.size()));
    w.u32(at + kModObjectCount, m.objectCount);
    std::size_t name = w.handles(at + kModImportHandles, m.importHandles);
    w.pointer(at + kModName, name);
    w.text(name, m.name);
    at = next;
  }

  // Semaphore header, its first record directly after it.
  if (!r.semaphores.empty()) {
    w.u32(semaphores + kSem16HeaderIndex, r.semaphores.front().index);
    at = semaphores + kSem16HeaderSize;
    for (std::size_t i = 0; i < r.semaphores.size(); ++i) {
      const auto& s = r.semaphores[i];
      std::size_t next = at + align4(kSemName + textSize(s.name));
      if (i + 1 < r.semaphores.size()) w.pointer(at + kSemNext, next);
      w.u16(at + kSemRefCount, s.refCount);
      w.u8(at + kSemFlags, s.flags);
      w.u8(at + kSemProcCount, s.procCount);
      w.u16(at + kSemIndex, s.index);
      w.text(at + kSemName, s.name);
      at = next;
    }
  }

  // Shared-memory chain.
  at = sharedMem;
  for (std::size_t i = 0; i < r.sharedMem.size(); ++i) {
    const auto& s = r.sharedMem[i];
    std::size_t next = at + align4(kShmName + textSize(s.name));
    if (i + 1 < r.sharedMem.size()) w.pointer(at + kShmNext, next);
    w.u16(at + kShmHandle, s.handle);
    w.u16(at + kShmSelector, s.selector);
    w.u16(at + kShmRefCount, s.refCount);
    w.text(at + kShmName, s.name);
    at = next;
  }
  return NO_ERROR;
}

}  // namespace hostreading
