/*
 * Builds texts from C strings, byte runs and integers, and converts them in place; the converting
 * methods return the object so that calls can be chained.
 */
#include "platform/base/istring.h"

#include <algorithm>
#include <charconv>
#include <vector>

IString::IString(const char* text) : text_(text ? text : "") {}

IString::IString(const char* bytes, std::size_t length) : text_(bytes ? std::string(bytes, length) : std::string()) {}

namespace {
template <typename T>
std::string decimal(T value) {
  // The longest result, "-2147483648", takes 11 characters, so the conversion cannot run out of
  // room and its error code is ignored.
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  return std::string(digits, end);
}
}  // namespace

IString::IString(std::uint16_t value) : text_(decimal(value)) {}
IString::IString(std::uint32_t value) : text_(decimal(value)) {}
IString::IString(std::int32_t value) : text_(decimal(value)) {}

IString& IString::d2c() {
  if (text_.empty() || !std::all_of(text_.begin(), text_.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    text_.clear();
    return *this;
  }
  // Long division of the decimal digits by 256, collecting the remainders as
  // the bytes of the value from the least significant on.
  std::vector<int> digits;
  digits.reserve(text_.size());
  for (char c : text_) digits.push_back(c - '0');
  std::string bytes;
  // Each round yields one byte: "300" leaves remainder 44 (2C) and quotient 1, then remainder 1
  // and no quotient. Reversed, the bytes are 01 2C.
  while (!(digits.empty() || (digits.size() == 1 && digits[0] == 0))) {
    std::vector<int> quotient;
    int remainder = 0;
    for (int d : digits) {
      remainder = remainder * 10 + d;
      int q = remainder / 256;
      remainder %= 256;
      // Leading zeros are left out, so the quotient shrinks until it is empty and the loop ends.
      if (!quotient.empty() || q != 0) quotient.push_back(q);
    }
    bytes.push_back(static_cast<char>(remainder));
    digits.swap(quotient);
  }
  // "0" never enters the loop and gets its single byte here.
  if (bytes.empty()) bytes.push_back('\0');
  std::reverse(bytes.begin(), bytes.end());
  text_ = std::move(bytes);
  return *this;
}

IString& IString::c2x() {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text_.size() * 2);
  // Unsigned, so that the shift gives an index from 0 to 15 for bytes above 0x7F too.
  for (unsigned char c : text_) {
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 0x0F]);
  }
  text_ = std::move(out);
  return *this;
}

IString& IString::rightJustify(unsigned width, char pad) {
  if (text_.size() < width)
    text_.insert(text_.begin(), width - text_.size(), pad);
  else if (text_.size() > width)
    text_.erase(0, text_.size() - width);
  return *this;
}
