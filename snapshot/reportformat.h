#pragma once
// The text forms in which report lines show the values of a reading. Each is a
// pure function of its value: no locale, time zone or clock is consulted.

#include <span>

#include "platform/base/istring.h"
#include "platform/base/types.h"

namespace reportformat {

// Base-10 digits without sign, leading zeros or separators: 0 gives "0".
IString decimal(ULONG value);
// The value's bytes, most significant first, leading zero bytes dropped but at
// least one kept, as upper-case hexadecimal digit pairs: 5 gives "05", 256
// gives "0100", 0 gives "00". A 16-bit and a 32-bit value give the same text.
IString hexText(ULONG value);
// Exactly two upper-case hexadecimal digits: 10 gives "0A".
IString byteText(UCHAR value);
// A count of seconds shown as a time of day on a date that carries no
// information, always 24 characters: "Sun Jan 00 HH:MM:SS 1900". The count is
// read as signed, so 4294967295 (-1) gives 23:59:59.
IString timeText(ULONG count);

// How the items of a handle row are joined.
enum class RowForm {
  plain,      // items follow one another directly
  separated,  // each item, the last one included, is followed by one blank
};
// Six blanks, then each handle's hex text right-justified with blanks to four
// characters, in the given order.
IString handleRow(std::span<const USHORT> handles, RowForm form);

}  // namespace reportformat
