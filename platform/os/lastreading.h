#pragma once
// What the layer remembers of the last host reading: the identity (process id
// and start time) of every process it wrote. The kill service consults it so
// that it only ever signals a process that the user saw in the last reading,
// and never a later process that happens to reuse the id.

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace lastreading {

// Start time in clock ticks since boot (field 22 of /proc/PID/stat).
using StartTime = std::uint64_t;

// Replaces what is remembered by the processes of a new host reading.
void remember(std::unordered_map<int, StartTime> processes);
// Forgets every process (a reading that did not come from the host).
void forget();
// The start time of `pid` in the last host reading, if it was in it.
std::optional<StartTime> startTimeOf(int pid);

}  // namespace lastreading
