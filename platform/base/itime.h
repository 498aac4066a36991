#pragma once
// ITime: a time of day, held as seconds since midnight (0 to 86399). A count
// of seconds is reduced into that range as the non-negative remainder modulo
// 86400, so -1 is 23:59:59.

#include "platform/base/istring.h"

class ITime {
public:
  ITime() = default;
  explicit ITime(long long seconds);
  ULONG hours() const { return secondsOfDay_ / 3600; }
  ULONG minutes() const { return (secondsOfDay_ % 3600) / 60; }
  ULONG seconds() const { return secondsOfDay_ % 60; }
  ULONG asSeconds() const { return secondsOfDay_; }

  // Formats the time with the conversions %H %M %S, %a %b %d %Y (of a date
  // whose fields are all zero: Sun, Jan, 00, 1900), %c ("%a %b %d %H:%M:%S %Y")
  // and %%. Names are English and numbers zero-filled on every host; no locale,
  // time zone or calendar function is consulted. Other characters are copied.
  IString asString(const char* format = "%c") const;

private:
  ULONG secondsOfDay_ = 0;
};
