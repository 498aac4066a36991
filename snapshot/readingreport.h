#pragma once
// ReadingReport: the records of one reading, walked once through the checked
// ReadingView and indexed, and the report lines of its sections. It answers
// the snapshot's look-ups and builds the lines of its fill operations.
//
// A report over no bytes at all is a reading without any records: no
// processes, empty names, session ids of 0 and every section its heading
// alone. The snapshot of a failed reading uses exactly that.
//
// The bytes are not owned; they must outlive the report.

#include <cstddef>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/base/istring.h"
#include "platform/base/types.h"
#include "snapshot/readingview.h"

class ReadingReport {
public:
  using LineList = std::list<IString>;

  ReadingReport();  // no records
  ReadingReport(const unsigned char* data, std::size_t size, ULONG flatBase);

  // The process records in chain order, as (pid, ppid, moduleHandle).
  struct ProcessEntry {
    USHORT pid;
    USHORT ppid;
    USHORT moduleHandle;
  };
  std::vector<ProcessEntry> processEntries() const;

  // The name of the first module record with that handle; "" when none.
  IString moduleName(ULONG moduleHandle) const;
  // The session id of the first process record with that id; 0 when none.
  ULONG sessionIdOf(ULONG pid) const;

  // Each appends its lines to `out`, headings included.
  // The module section of `moduleHandle` and the process section of `pid`.
  void appendProcessReport(ULONG pid, LineList& out) const;
  // The module section alone: its heading, then every record with that handle
  // in chain order (only the first for handle 0).
  void appendModuleSection(ULONG moduleHandle, LineList& out) const;
  void appendGlobalSection(LineList& out) const;
  void appendSemaphoreSection(LineList& out) const;
  void appendSharedMemorySection(LineList& out) const;

private:
  std::optional<ULONG> processOf(ULONG pid) const;
  const std::vector<ULONG>* modulesWith(ULONG handle) const;
  IString nameOfModule(ULONG offset) const;

  ReadingView view_;
  std::vector<ULONG> processes_;
  // The first record of each key in chain order, which is the record that a
  // walk from the chain's start finds; so a look-up walks no chain.
  std::unordered_map<USHORT, ULONG> firstProcessOf_;
  std::unordered_map<USHORT, std::vector<ULONG>> modulesOf_;
};
