#include "platform/os/lastreading.h"

#include <utility>

namespace lastreading {
namespace {
// The program has one thread; the table is only ever touched from it.
std::unordered_map<int, StartTime>& table() {
  static std::unordered_map<int, StartTime> processes;
  return processes;
}
}  // namespace

void remember(std::unordered_map<int, StartTime> processes) { table() = std::move(processes); }

void forget() { table().clear(); }

std::optional<StartTime> startTimeOf(int pid) {
  auto it = table().find(pid);
  if (it == table().end()) return std::nullopt;
  return it->second;
}

}  // namespace lastreading
