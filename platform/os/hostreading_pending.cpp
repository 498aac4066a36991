// Stands in for the host reading until the reading from /proc is built: every
// call fails with ERROR_INVALID_PARAMETER, so a snapshot is a failed reading.
// Delete this file when platform/os/hostreading.cpp exists.

#include "platform/os/hostreading.h"

APIRET hostQuerySysState(void*, ULONG) { return ERROR_INVALID_PARAMETER; }
