/*
 * Turns a flat buffer of linked records into a View that owns copies of all it holds. Decoder
 * starts at the pointer record and walks the processes, modules, semaphores and shared memory from
 * there, turning stored addresses into offsets with off() and checking ranges with need(). A fault
 * anywhere is thrown as a string by fail() and ends up in View::error. consistencyFault() then
 * works on the View alone and compares handles and counts between the decoded records.
 */
#pragma once
// A strict reader of a reading for the tests: it decodes every record into
// plain structs and fails the decoding (ok = false, with a reason) as soon as
// a record, array or text leaves the buffer or a chain loops, so that a test
// sees any fault of the writer instead of reading past it.

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/os/sysstate.h"

namespace procreadtest {

struct Thread {
  USHORT tid, slot;
  ULONG sleepId, priority, systemTime, userTime;
  UCHAR state;
};
struct Process {
  ULONG recordType;
  USHORT pid, ppid;
  ULONG type, state, sessionId;
  USHORT moduleHandle;
  std::vector<Thread> threads;
  // sem16 holds Semaphore::index values, libraries Module::handle values and sharedMem
  // SharedMem::handle values; consistencyFault() looks them up that way.
  std::vector<USHORT> sem16, libraries, sharedMem;
};
struct Module {
  USHORT handle, type;
  std::vector<USHORT> imports;
  ULONG objectCount;
  std::string name;
};
struct Semaphore {
  USHORT refCount;
  UCHAR flags, procCount;
  USHORT index;
  std::string name;
};
struct SharedMem {
  USHORT handle, selector, refCount;
  std::string name;
};
struct View {
  bool ok = false;
  std::string error;
  bool hasGlobal = false;
  // The totals the global record claims, kept apart from the vector sizes so that the two can be
  // compared.
  ULONG threadCount = 0, processCount = 0, moduleCount = 0;
  std::vector<Process> processes;
  std::vector<Module> modules;
  bool hasSemHeader = false;
  ULONG sem16Index = 0;
  std::vector<Semaphore> semaphores;
  std::vector<SharedMem> sharedMem;

  // The result points into this View, so the View must outlive it. Stored pids have 16 bits, so a
  // pid above 65535 finds nothing.
  const Process* process(int pid) const {
    for (const auto& p : processes)
      if (p.pid == pid) return &p;
    return nullptr;
  }
  const Module* module(USHORT handle) const {
    for (const auto& m : modules)
      if (m.handle == handle) return &m;
    return nullptr;
  }
};

class Decoder {
public:
  Decoder(const void* buffer, std::size_t size)
      : b_(static_cast<const unsigned char*>(buffer)), size_(size), flat_(sysStateFlatAddress(buffer)) {}

  View decode() {
    View v;
    try {
      using namespace sysstate;
      need(0, kPointerRecordSize);
      if (ULONG g = u32(kPtrGlobalRecord)) {
        std::size_t at = off(g, kGlobalRecordSize);
        v.hasGlobal = true;
        v.threadCount = u32(at + kGlobThreadCount);
        v.processCount = u32(at + kGlobProcessCount);
        v.moduleCount = u32(at + kGlobModuleCount);
      }
      if (ULONG p = u32(kPtrFirstProcess)) {
        std::size_t at = off(p, kEndRecordSize);
        // Processes have no next pointer: each record's threads lie behind it, and the next record
        // starts right after the last thread.
        while (u32(at) != kEndOfProcesses) {
          need(at, kProcRecordSize);
          Process pr{};
          pr.recordType = u32(at);
          pr.pid = u16(at + kProcPid);
          pr.ppid = u16(at + kProcPpid);
          pr.type = u32(at + kProcType);
          pr.state = u32(at + kProcState);
          pr.sessionId = u32(at + kProcSessionId);
          pr.moduleHandle = u16(at + kProcModuleHandle);
          USHORT n = u16(at + kProcThreadCount);
          std::size_t t = off(u32(at + kProcThreads), std::size_t{kThreadRecordSize} * n);
          // Since the walk goes on from the end of the threads, this check makes every step go
          // forward, so the loop ends without a set of visited offsets.
          if (t <= at) fail("threads before their process");
          for (USHORT i = 0; i < n; ++i, t += kThreadRecordSize)
            pr.threads.push_back({u16(t + kThreadTid), u16(t + kThreadSlot), u32(t + kThreadSleepId),
                                  u32(t + kThreadPriority), u32(t + kThreadSystemTime), u32(t + kThreadUserTime),
                                  b_[t + kThreadState]});
          pr.sem16 = handles(at + kProcSem16Handles, u16(at + kProcSem16Count));
          pr.libraries = handles(at + kProcLibraryHandles, u16(at + kProcLibraryCount));
          pr.sharedMem = handles(at + kProcSharedMemHandles, u16(at + kProcSharedMemCount));
          v.processes.push_back(std::move(pr));
          at = t;
          // The loop condition reads only the first word; this demands room for a whole end
          // record.
          need(at, kEndRecordSize);
        }
      }
      std::set<std::size_t> seen;
      for (ULONG p = u32(kPtrFirstModule); p;) {
        std::size_t at = off(p, kModImportHandles);
        if (!seen.insert(at).second) fail("module chain loops");
        Module m{};
        m.handle = u16(at + kModHandle);
        m.type = u16(at + kModType);
        ULONG n = u32(at + kModImportCount);
        // The whole array is checked before the first import is read, so a wild count fails at
        // once. The product is formed in size_t, because in 32 bits a count of 0x80000000 would
        // double to 0.
        need(at + kModImportHandles, std::size_t{2} * n);
        for (ULONG i = 0; i < n; ++i) m.imports.push_back(u16(at + kModImportHandles + 2 * i));
        m.objectCount = u32(at + kModObjectCount);
        m.name = text(off(u32(at + kModName), 1));
        v.modules.push_back(std::move(m));
        p = u32(at + kModNext);
      }
      if (ULONG h = u32(kPtrSem16Header)) {
        std::size_t at = off(h, kSem16HeaderSize);
        v.hasSemHeader = true;
        v.sem16Index = u32(at + kSem16HeaderIndex);
        // Each chain is checked for loops on its own, so offsets from the modules must not count
        // here.
        seen.clear();
        // The first semaphore record follows the header directly, without a pointer, so a header
        // implies at least one record.
        at += kSem16HeaderSize;
        for (;;) {
          need(at, kSemName);
          if (!seen.insert(at).second) fail("semaphore chain loops");
          v.semaphores.push_back({u16(at + kSemRefCount), b_[at + kSemFlags], b_[at + kSemProcCount],
                                  u16(at + kSemIndex), text(at + kSemName)});
          ULONG next = u32(at + kSemNext);
          if (!next) break;
          at = off(next, kSemName);
        }
      }
      seen.clear();
      for (ULONG p = u32(kPtrFirstSharedMem); p;) {
        std::size_t at = off(p, kShmName);
        if (!seen.insert(at).second) fail("shared-memory chain loops");
        v.sharedMem.push_back({u16(at + kShmHandle), u16(at + kShmSelector), u16(at + kShmRefCount),
                               text(at + kShmName)});
        p = u32(at + kShmNext);
      }
      // Set only after the last chain. After a failure the View still holds the records decoded up
      // to then, with ok false.
      v.ok = true;
    } catch (const std::string& why) {
      v.error = why;
    }
    return v;
  }

private:
  [[noreturn]] static void fail(const std::string& why) { throw why; }
  void need(std::size_t at, std::size_t n) const {
    // Subtracting instead of adding at + n avoids overflow. With size_ 100 and at 90, n = 20 fails
    // since 20 > 10; at 100 with n = 0 passes.
    if (at > size_ || n > size_ - at) fail("outside the buffer at offset " + std::to_string(at));
  }
  std::size_t off(ULONG pointer, std::size_t n) const {
    if (pointer < flat_) fail("pointer below the buffer");
    // With flat_ 0x10000, pointer 0x10040 becomes offset 0x40. The check above keeps this from
    // wrapping.
    std::size_t at = pointer - flat_;
    need(at, n);
    return at;
  }
  ULONG u32(std::size_t at) const {
    need(at, 4);
    // Low byte first, whatever the host's order or the alignment: 78 56 34 12 gives 0x12345678.
    // The casts come before the shifts so that a high byte is not shifted into the sign of an int.
    return ULONG(b_[at]) | ULONG(b_[at + 1]) << 8 | ULONG(b_[at + 2]) << 16 | ULONG(b_[at + 3]) << 24;
  }
  USHORT u16(std::size_t at) const {
    need(at, 2);
    return static_cast<USHORT>(b_[at] | b_[at + 1] << 8);
  }
  std::string text(std::size_t at) const {
    need(at, 1);
    // The search stops at the end of the buffer; need() has made sure that size_ - at is at least
    // 1.
    const void* end = std::memchr(b_ + at, 0, size_ - at);
    if (!end) fail("text without terminator");
    return std::string(reinterpret_cast<const char*>(b_ + at), static_cast<const unsigned char*>(end) - (b_ + at));
  }
  std::vector<USHORT> handles(std::size_t field, USHORT count) const {
    std::vector<USHORT> out;
    // The pointer of an empty array is not looked at, so it may hold anything.
    if (count == 0) return out;
    std::size_t at = off(u32(field), std::size_t{2} * count);
    for (USHORT i = 0; i < count; ++i) out.push_back(u16(at + 2 * i));
    return out;
  }

  const unsigned char* b_;
  std::size_t size_;
  ULONG flat_;
};

inline View decode(const std::vector<unsigned char>& buffer) { return Decoder(buffer.data(), buffer.size()).decode(); }

// Every reference of the reading names a record of the same reading, and the
// global counts are those of the records. Returns "" or the first fault.
inline std::string consistencyFault(const View& v) {
  if (!v.ok) return v.error;
  std::set<USHORT> modules, sems, shms;
  for (const auto& m : v.modules)
    if (!modules.insert(m.handle).second) return "module handle twice: " + std::to_string(m.handle);
  // A repeated index or handle is no fault here, unlike a repeated module handle or pid.
  for (const auto& s : v.semaphores) sems.insert(s.index);
  for (const auto& s : v.sharedMem) shms.insert(s.handle);
  std::size_t threads = 0;
  std::set<USHORT> pids;
  for (const auto& p : v.processes) {
    std::string who = "process " + std::to_string(p.pid);
    if (!pids.insert(p.pid).second) return who + " twice";
    if (p.threads.empty()) return who + " without threads";
    threads += p.threads.size();
    if (!modules.count(p.moduleHandle)) return who + ": no module " + std::to_string(p.moduleHandle);
    for (USHORT h : p.libraries)
      if (!modules.count(h)) return who + ": no library " + std::to_string(h);
    for (USHORT h : p.sem16)
      if (!sems.count(h)) return who + ": no semaphore " + std::to_string(h);
    for (USHORT h : p.sharedMem)
      if (!shms.count(h)) return who + ": no shared memory " + std::to_string(h);
  }
  for (const auto& m : v.modules)
    for (USHORT h : m.imports)
      if (!modules.count(h)) return "module " + m.name + " imports a missing handle";
  // Must precede the count checks, as the counts stay 0 without a global record.
  if (!v.hasGlobal) return "no global record";
  if (v.processCount != v.processes.size()) return "process count differs";
  if (v.threadCount != threads) return "thread count differs";
  if (v.moduleCount != v.modules.size()) return "module count differs";
  // Header and records must be present together or not at all, which also makes front() valid in
  // the next check.
  if (v.hasSemHeader != !v.semaphores.empty()) return "semaphore header without records";
  if (v.hasSemHeader && v.sem16Index != v.semaphores.front().index) return "header index is not the first record's";
  return "";
}

}  // namespace procreadtest
