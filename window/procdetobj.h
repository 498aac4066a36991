#pragma once
// ProcDetObj: one line of the report on the process under the cursor, a row
// of the details list. Its icon text is the line's number in the list,
// counted from 0; the "Process Details" column shows lineText.

#include "platform/base/istring.h"
#include "platform/ui/icnrobj.h"

class ProcDetObj : public ICnrObj {
public:
  ProcDetObj(ULONG lineNumber, const IString& text);
  ~ProcDetObj() override;

  IString lineText;  // the report line as it was made, a leading line break included

  // Where the line's text lies in the object, as the column that shows it
  // finds it.
  static ULONG lineTextOffset();
};
