#include "window/procdetobj.h"

ProcDetObj::ProcDetObj(ULONG lineNumber, const IString& text)
    : ICnrObj(IString(lineNumber), IPointerHandle(0)), lineText(text) {}

ProcDetObj::~ProcDetObj() = default;
