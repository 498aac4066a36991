#include "snapshot/reportformat.h"

#include "platform/base/itime.h"

namespace reportformat {

IString decimal(ULONG value) { return IString(value); }

IString hexText(ULONG value) {
  IString text(value);
  text.d2c().c2x();
  return text;
}

IString byteText(UCHAR value) { return hexText(value); }

IString timeText(ULONG count) {
  // The count is a signed 32-bit number of seconds; ITime reduces it to a
  // time of day as the non-negative remainder modulo one day.
  return ITime(static_cast<LONG>(count)).asString("%c");
}

IString handleRow(std::span<const USHORT> handles, RowForm form) {
  IString row("      ");
  for (USHORT handle : handles) {
    IString item = hexText(handle);
    item.rightJustify(4, ' ');
    row += item;
    if (form == RowForm::separated) row += " ";
  }
  return row;
}

}  // namespace reportformat
