#pragma once
// DosKillProcess: ends one process of the last host reading.

#include "platform/base/types.h"

// Actions of DosKillProcess. Only the single process is supported; ending a
// whole process tree is refused.
constexpr ULONG DKP_PROCESSTREE = 0;
constexpr ULONG DKP_PROCESS = 1;

// Ends the process `pid` with SIGKILL; its descendants are left alone.
// Returns
//   0                        when the signal was delivered;
//   ERROR_INVALID_PARAMETER  (87) for any action but DKP_PROCESS;
//   ERROR_INVALID_PROCID     (303), sending nothing, for a pid outside
//                            1..65535, a process that was not in the last
//                            host reading, or one whose start time differs
//                            from the one recorded then (the id has been
//                            reused by a later process), one that is gone,
//                            and one that the /proc of the reading shows but
//                            that lives outside this program's own pid
//                            namespace, where the id names another process
//                            or none;
//   ERROR_ACCESS_DENIED      (5) when the host refuses the signal (a process
//                            of another user) or offers no way to signal a
//                            process safely, and, sending nothing, for a
//                            kernel thread and for the first process (id 1)
//                            of a pid namespace, which SIGKILL either does
//                            not end or ends with every process of its
//                            namespace.
APIRET DosKillProcess(ULONG action, ULONG pid);
