#pragma once
// PartObj: one process as a row of the process tree and, while its row is
// visible, of the PID/PPID list (the same object in both). Its icon text is
// the process name; the "PID" columns show pidText, the "PPID" columns
// ppidText. The texts are set once, by the constructor.

#include "platform/base/istring.h"
#include "platform/ui/icnrobj.h"

class PartObj : public ICnrObj {
public:
  PartObj(const IString& name, ULONG pid, ULONG ppid);
  ~PartObj() override;

  IString pidText;   // the process id in decimal
  IString ppidText;  // the parent process id in decimal (a parent 1 arrives as 0)

  // Where the two texts lie in the object, as the columns that show them
  // find them.
  static ULONG pidTextOffset();
  static ULONG ppidTextOffset();
};
