#pragma once
// The reading of this host's own state, in the layout of platform/os/sysstate.h.
// DosQuerySysState calls it when no test source is installed.

#include "platform/base/types.h"

// Fills `buffer` (`size` bytes) with one reading of this host. Returns 0 on
// success and ERROR_BUFFER_OVERFLOW (111) when the reading does not fit; any
// other non-zero code when no reading could be taken.
APIRET hostQuerySysState(void* buffer, ULONG size);
