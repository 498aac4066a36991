#include "window/procdetobj.h"

#include <cstddef>

ProcDetObj::ProcDetObj(ULONG lineNumber, const IString& text)
    : ICnrObj(IString(lineNumber), IPointerHandle(0)), lineText(text) {}

ProcDetObj::~ProcDetObj() = default;

// The object is not standard-layout (it has virtual functions), which GCC
// and Clang support for offsetof.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
ULONG ProcDetObj::lineTextOffset() { return ULONG(offsetof(ProcDetObj, lineText)); }
#pragma GCC diagnostic pop
