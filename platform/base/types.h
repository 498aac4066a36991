#pragma once
// The scalar types of the platform's interfaces. The platform's `unsigned long`
// and `long` are 32 bits wide; this host's are 64, so every value whose width
// the interfaces fix is held in one of these aliases instead.

#include <cstdint>

using ULONG = std::uint32_t;
using LONG = std::int32_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using UCHAR = std::uint8_t;
using APIRET = std::uint32_t;
using BOOL32 = std::uint32_t;

// Return codes of the control-program services that the program meets.
constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_ACCESS_DENIED = 5;
constexpr APIRET ERROR_INVALID_PARAMETER = 87;
constexpr APIRET ERROR_BUFFER_OVERFLOW = 111;
constexpr APIRET ERROR_INVALID_PROCID = 303;

// Truncates a host unsigned long to the platform's 32-bit width, the way a
// platform conversion such as strtoul leaves it.
constexpr ULONG toULONG(unsigned long long value) { return static_cast<ULONG>(value & 0xFFFFFFFFull); }
