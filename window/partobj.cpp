#include "window/partobj.h"

PartObj::PartObj(const IString& name, ULONG pid, ULONG ppid)
    : ICnrObj(name, IPointerHandle(0)), pidText(IString(pid)), ppidText(IString(ppid)) {}

PartObj::~PartObj() = default;
