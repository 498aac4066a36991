/*
 * Reduces a count of seconds to a time of day and formats it; the date fields come out as fixed
 * texts.
 */
#include "platform/base/itime.h"

#include <string>

ITime::ITime(long long seconds) {
  long long r = seconds % 86400;
  // The remainder takes the dividend's sign: -1 becomes 86399, which is 23:59:59.
  if (r < 0) r += 86400;
  secondsOfDay_ = static_cast<ULONG>(r);
}

namespace {
void two(std::string& out, ULONG v) {
  out.push_back(static_cast<char>('0' + (v / 10) % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}
}  // namespace

IString ITime::asString(const char* format) const {
  std::string out;
  if (!format) return IString();
  for (const char* p = format; *p; ++p) {
    // A '%' at the very end is copied as it stands; stepping past it would carry the loop beyond
    // the terminator.
    if (*p != '%' || p[1] == '\0') {
      out.push_back(*p);
      continue;
    }
    switch (*++p) {
      case 'c': out += asString("%a %b %d %H:%M:%S %Y").str(); break;
      case 'a': out += "Sun"; break;
      case 'b': out += "Jan"; break;
      case 'd': out += "00"; break;
      case 'Y': out += "1900"; break;
      case 'H': two(out, hours()); break;
      case 'M': two(out, minutes()); break;
      case 'S': two(out, seconds()); break;
      case '%': out.push_back('%'); break;
      default: out.push_back('%'); out.push_back(*p); break;
    }
  }
  return IString(std::move(out));
}
