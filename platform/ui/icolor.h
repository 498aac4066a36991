/*
 * Holds a colour as three bytes that can be built and compared at compile time. A named colour
 * passes through fromName to the three-byte constructor, so it equals the same mix given by
 * numbers. asRGBLong and fromRGBLong convert to and from a packed value.
 */
#pragma once
// A colour of the window layer: red, green and blue, 0 to 255 each.

#include "platform/base/types.h"

class IColor {
public:
  enum Color {
    white, black, blue, red, pink, green, cyan, yellow,
    darkGray, darkBlue, darkRed, darkPink, darkGreen, darkCyan, brown, paleGray
  };

  constexpr IColor(UCHAR red, UCHAR green, UCHAR blue) : red_(red), green_(green), blue_(blue) {}
  // Not explicit, so a bare name such as IColor::red converts wherever an IColor is expected.
  constexpr IColor(Color color) : IColor(fromName(color)) {}

  constexpr UCHAR redMix() const { return red_; }
  constexpr UCHAR greenMix() const { return green_; }
  constexpr UCHAR blueMix() const { return blue_; }
  // The colour as one value 0x00RRGGBB.
  constexpr ULONG asRGBLong() const { return (ULONG(red_) << 16) | (ULONG(green_) << 8) | blue_; }
  // Bits above the low 24 are dropped: 0xFF102030 gives 16, 32, 48, and asRGBLong then returns
  // 0x00102030.
  static constexpr IColor fromRGBLong(ULONG rgb) {
    return IColor(UCHAR((rgb >> 16) & 0xFF), UCHAR((rgb >> 8) & 0xFF), UCHAR(rgb & 0xFF));
  }

  friend constexpr bool operator==(const IColor&, const IColor&) = default;

private:
  // The mixes define the names: pink is full red plus full blue, brown is half red plus half
  // green.
  static constexpr IColor fromName(Color color) {
    switch (color) {
      case white: return IColor(255, 255, 255);
      case black: return IColor(0, 0, 0);
      case blue: return IColor(0, 0, 255);
      case red: return IColor(255, 0, 0);
      case pink: return IColor(255, 0, 255);
      case green: return IColor(0, 255, 0);
      case cyan: return IColor(0, 255, 255);
      case yellow: return IColor(255, 255, 0);
      case darkGray: return IColor(128, 128, 128);
      case darkBlue: return IColor(0, 0, 128);
      case darkRed: return IColor(128, 0, 0);
      case darkPink: return IColor(128, 0, 128);
      case darkGreen: return IColor(0, 128, 0);
      case darkCyan: return IColor(0, 128, 128);
      case brown: return IColor(128, 128, 0);
      case paleGray: return IColor(204, 204, 204);
    }
    // Each enumerator has returned by now; black is the fallback for a value matching none.
    return IColor(0, 0, 0);
  }

  UCHAR red_;
  UCHAR green_;
  UCHAR blue_;
};
