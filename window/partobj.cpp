#include "window/partobj.h"

#include <cstddef>

PartObj::PartObj(const IString& name, ULONG pid, ULONG ppid)
    : ICnrObj(name, IPointerHandle(0)), pidText(IString(pid)), ppidText(IString(ppid)) {}

PartObj::~PartObj() = default;

// The object is not standard-layout (it has virtual functions), which GCC
// and Clang support for offsetof.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
ULONG PartObj::pidTextOffset() { return ULONG(offsetof(PartObj, pidText)); }
ULONG PartObj::ppidTextOffset() { return ULONG(offsetof(PartObj, ppidText)); }
#pragma GCC diagnostic pop
