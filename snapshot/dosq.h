#pragma once
// SysStateSnapshot: one reading of the whole system's state, taken once at
// construction. It lists the reading's processes as tokens ordered by parent
// id, answers the look-ups of a module's name and a process's session id, and
// renders the sections of the reading as report lines, one section at a time.
//
// A reading that could not be taken writes one error line to standard output
// and then behaves as a reading without any records.

#include <cstddef>
#include <list>
#include <memory>
#include <vector>

#include "platform/base/istring.h"
#include "platform/base/types.h"
#include "snapshot/proctok.h"

class ReadingReport;

class SysStateSnapshot {
public:
  using LineList = std::list<IString>;

  // The size of the first attempt at a reading. When the reading does not fit,
  // the snapshot tries again with twice the size, up to kMaxBufferSize.
  static constexpr ULONG kInitialBufferSize = 64000;
  static constexpr ULONG kMaxBufferSize = 64u * 1024u * 1024u;

  SysStateSnapshot();
  ~SysStateSnapshot();
  SysStateSnapshot(const SysStateSnapshot&) = delete;
  SysStateSnapshot& operator=(const SysStateSnapshot&) = delete;

  // Whether the reading was taken (false: the empty, failed reading).
  bool isValid() const;

  // Rebuilds procs from the reading; the constructor calls it.
  void buildProcessList();
  // The name of the first module record with that handle; "" when none has it.
  IString moduleName(ULONG moduleHandle) const;
  // The session id of the first process record with that id; 0 when none has it.
  ULONG sessionIdOf(ULONG pid) const;

  const ProcTokBag& procs() const { return procs_; }
  // The lines of the section filled last. The list object is the same for
  // the snapshot's whole life; each fill replaces its elements.
  const LineList& lines() const { return lines_; }

  // Replace lines by the module and process sections of the process `pid`.
  void fillProcessSection(ULONG pid);
  // Appends the module section of `moduleHandle` to the build area; used by
  // fillProcessSection.
  void fillModuleSection(ULONG moduleHandle);
  // Replace lines by the global, 16-bit semaphore or shared-memory section.
  void fillGlobalSection();
  void fillSemaphoreSection();
  void fillSharedMemorySection();

private:
  struct Reading;  // the buffer and the checked, indexed report over it

  // The report of the reading; of no records when the reading failed.
  const ReadingReport& report() const;
  // Replaces the elements of lines by those of scratchLines, which it empties.
  void publishScratchLines();

  ProcTokBag procs_;
  LineList lines_;
  ProcTokBag scratchProcs_;
  LineList scratchLines_;
  std::unique_ptr<Reading> reading_;  // null when the reading failed
};
