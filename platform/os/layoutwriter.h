#pragma once
// Lays a reading, gathered from the host into plain records, out in the
// buffer layout of platform/os/sysstate.h.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace hostreading {

struct LayoutThread {
  USHORT tid = 0;
  USHORT slot = 0;
  ULONG sleepId = 0;
  ULONG priority = 0;
  ULONG systemTime = 0;
  ULONG userTime = 0;
  UCHAR state = 0;
};

struct LayoutProcess {
  USHORT pid = 0;
  USHORT ppid = 0;
  ULONG type = 0;
  ULONG state = 0;
  ULONG sessionId = 0;
  USHORT moduleHandle = 0;
  std::vector<LayoutThread> threads;    // at most 65535
  std::vector<USHORT> sem16Handles;     // at most 65535 each
  std::vector<USHORT> libraryHandles;
  std::vector<USHORT> sharedMemHandles;
};

struct LayoutModule {
  USHORT handle = 0;
  USHORT type = 0;
  std::vector<USHORT> importHandles;
  ULONG objectCount = 0;
  std::string name;
};

struct LayoutSemaphore {
  USHORT refCount = 0;
  UCHAR flags = 0;
  UCHAR procCount = 0;
  USHORT index = 0;
  std::string name;
};

struct LayoutSharedMem {
  USHORT handle = 0;
  USHORT selector = 0;
  USHORT refCount = 0;
  std::string name;
};

struct LayoutReading {
  std::vector<LayoutProcess> processes;
  std::vector<LayoutModule> modules;
  std::vector<LayoutSemaphore> semaphores;  // no header when empty
  std::vector<LayoutSharedMem> sharedMem;
};

// The longest text written; longer names are cut.
constexpr std::size_t kMaxText = 4095;

// The bytes that `reading` takes in the layout.
std::size_t layoutSize(const LayoutReading& reading);

// Writes `reading` at the start of `buffer`. Returns 0, or
// ERROR_BUFFER_OVERFLOW (111), without writing anything, when it needs more
// than `size` bytes or its pointers would not fit 32 bits;
// ERROR_INVALID_PARAMETER (87) for a list longer than its 16-bit count.
APIRET writeLayout(const LayoutReading& reading, void* buffer, ULONG size);

}  // namespace hostreading
