#include "window/partlist_settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The signed 32-bit integer in bytes [offset, offset + 4), least significant
// first.
LONG littleEndianAt(const IString& bytes, std::size_t offset) {
  ULONG value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= ULONG(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  return static_cast<LONG>(value);
}

IString littleEndianPair(LONG first, LONG second) {
  std::string bytes;
  for (LONG v : {first, second})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((ULONG(v) >> (8 * i)) & 0xFF));
  return IString(std::move(bytes));
}

// Reads an 8-byte pair; raises an IException when the key is missing or its
// value is shorter.
IPair pairWithKey(const IProfile& profile, const char* key) {
  IString value = profile.elementWithKey(key);
  if (value.length() < 8) throw IException(IString("The value of \"") + key + "\" is shorter than 8 bytes.");
  return IPair(littleEndianAt(value, 0), littleEndianAt(value, 4));
}

// A coordinate sum kept inside the 32-bit range, so that extreme stored values
// give an extreme rectangle instead of one that wraps around.
LONG boundedSum(LONG a, LONG b) {
  std::int64_t sum = std::int64_t(a) + std::int64_t(b);
  sum = std::clamp<std::int64_t>(sum, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max());
  return static_cast<LONG>(sum);
}

}  // namespace

FontGroup readFontGroup(const IProfile& profile, const IFont& start) {
  try {
    IFont font = start;
    font.setVectorOnly(profile.integerWithKey("FontVector") != 0);
    font.setNonPropOnly(profile.integerWithKey("FontNonProp") != 0);
    IString face = profile.elementWithKey("FontFace");
    font.setName(IString(face.c_str()));  // up to the first zero byte
    font.setPointSize(static_cast<ULONG>(profile.integerWithKey("FontSize")));
    font.setBold(profile.integerWithKey("FontBold") != 0);
    font.setItalic(profile.integerWithKey("FontItalic") != 0);
    LONG toolbarCmd = profile.integerWithKey("toolbar");
    return {font, toolbarCmd};
  } catch (const IException&) {
    return {IFont("Helv", 8), kDefaultToolbarCommand};
  }
}

LONG toolbarCommandToReplay(LONG stored) {
  return (stored >= command_id::toolbarBitmaps && stored <= command_id::toolbarFloating) ? stored : kDefaultToolbarCommand;
}

std::optional<WindowGroup> readWindowGroup(const IProfile& profile, const ISize& currentSize) {
  try {
    IPair size = pairWithKey(profile, "size");
    LONG w = size.coord1(), h = size.coord2();
    const bool ownSize = w == 0 && h == 0;
    if (ownSize) {
      w = currentSize.width();
      h = currentSize.height();
    }
    IPair position = pairWithKey(profile, "position");
    IPoint corner(position.coord1(), position.coord2());
    IPoint opposite(boundedSum(corner.x(), w), boundedSum(corner.y(), h));
    return WindowGroup{IRectangle(IPoint(corner.minimum(opposite)), IPoint(corner.maximum(opposite))), ownSize};
  } catch (const IException&) {
    return std::nullopt;
  }
}

ULONG decimalValue(const IString& text) {
  // The conversion of a 32-bit unsigned long: a number beyond its range
  // reads as the largest value (not as what is left of it modulo 2^32, which
  // could pass for a plausible share), and a sign in front negates the
  // number within the range.
  const char* p = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  errno = 0;
  unsigned long long magnitude = std::strtoull(p, nullptr, 10);
  if (errno == ERANGE || magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  ULONG value = static_cast<ULONG>(magnitude);
  return negative ? ULONG(0u - value) : value;
}

SplitGroup readSplitGroup(const IProfile& profile) {
  try {
    ULONG left = decimalValue(profile.elementWithKey("splitprop_can1"));
    ULONG right = decimalValue(profile.elementWithKey("splitprop_can2"));
    return {left, right};
  } catch (const IException&) {
    return {80, 20};
  }
}

void writeToolbarCommand(IProfile& profile, LONG command) { profile.addOrReplaceElementWithKey("toolbar", command); }

void writeFontKeys(IProfile& profile, const IFont& font) {
  profile.addOrReplaceElementWithKey("FontVector", LONG(font.isVectorOnly() ? 2 : 0));
  profile.addOrReplaceElementWithKey("FontNonProp", LONG(font.isNonPropOnly() ? 4 : 0));
  profile.addOrReplaceElementWithKey("FontFace", font.name());
  profile.addOrReplaceElementWithKey("FontSize", static_cast<LONG>(font.pointSize()));
  profile.addOrReplaceElementWithKey("FontBold", LONG(font.isBold() ? 32 : 0));
  profile.addOrReplaceElementWithKey("FontItalic", LONG(font.isItalic() ? 1 : 0));
}

void writeLayoutKeys(IProfile& profile, ULONG leftShare, ULONG rightShare, const IRectangle& frame) {
  profile.addOrReplaceElementWithKey("splitprop_can1", IString(leftShare));
  profile.addOrReplaceElementWithKey("splitprop_can2", IString(rightShare));
  profile.addOrReplaceElementWithKey("position", littleEndianPair(frame.minX(), frame.minY()));
  profile.addOrReplaceElementWithKey("size", littleEndianPair(frame.width(), frame.height()));
}
