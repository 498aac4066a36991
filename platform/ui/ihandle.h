#pragma once
// IPointerHandle: a handle of an icon or pointer. The value 0 means none.

#include "platform/base/types.h"

class IPointerHandle {
public:
  constexpr IPointerHandle(ULONG handle = 0) : handle_(handle) {}
  constexpr ULONG asUnsigned() const { return handle_; }
  constexpr bool isValid() const { return handle_ != 0; }
  friend constexpr bool operator==(const IPointerHandle&, const IPointerHandle&) = default;

private:
  ULONG handle_;
};
