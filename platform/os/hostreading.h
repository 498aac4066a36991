#pragma once
// The host reading: this machine's state, read from /proc, /dev/shm and
// /proc/sysvipc, laid out in the layout of platform/os/sysstate.h.

#include <string>

#include "platform/base/types.h"

// Fills `buffer` with a full reading of this host. Returns 0, or
// ERROR_BUFFER_OVERFLOW (111) when the reading does not fit `size` bytes (the
// buffer's contents are then not to be relied on). After a successful reading
// the processes it holds are remembered (platform/os/lastreading.h).
APIRET hostQuerySysState(void* buffer, ULONG size);

// The same reading taken from another process tree and shared-memory folder
// (a test's fake tree). It remembers nothing.
APIRET hostQuerySysStateAt(const std::string& procRoot, const std::string& devShmRoot, void* buffer, ULONG size);
