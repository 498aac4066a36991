// DosQuerySysState: checks its arguments and hands the buffer to the source of
// readings, which is the host reading unless a test has installed its own.

#include <utility>

#include "platform/os/hostreading.h"
#include "platform/os/lastreading.h"
#include "platform/os/sysstate.h"

namespace {
// The one base address of every buffer. It is not the buffer's real address,
// so a reading is position independent; it is small enough that every offset
// of a buffer up to 64 MiB still fits a 32-bit pointer.
constexpr ULONG kFlatBase = 0x00010000;

// The program has one thread; the source is only ever touched from it.
std::function<APIRET(void*, ULONG)>& testSource() {
  static std::function<APIRET(void*, ULONG)> source;
  return source;
}
}  // namespace

ULONG sysStateFlatAddress(const void*) { return kFlatBase; }

void setSysStateSource(std::function<APIRET(void* buffer, ULONG size)> source) { testSource() = std::move(source); }

APIRET DosQuerySysState(ULONG mask, ULONG level, ULONG pid, ULONG reserved, void* buffer, ULONG size) {
  if (mask != sysstate::kFullMask || level != 0 || pid != 0 || buffer == nullptr) return ERROR_INVALID_PARAMETER;
  if (auto& source = testSource()) {
    // A reading that does not come from the host names no host process, so
    // nothing of an earlier host reading may be taken as seen.
    lastreading::forget();
    return source(buffer, size);
  }
  return hostQuerySysState(buffer, size);
}
