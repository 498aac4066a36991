#pragma once
// IString: the text type of the platform. Texts are byte strings of
// single-byte characters; a text may hold any byte, zero bytes included.
// Numeric constructors give the value's unsigned decimal digits.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/base/types.h"

class IString {
public:
  IString() = default;
  IString(const char* text);                 // copies up to the terminator; null gives ""
  IString(const char* bytes, std::size_t length);
  IString(std::string text) : text_(std::move(text)) {}
  IString(std::string_view text) : text_(text) {}
  explicit IString(std::uint16_t value);      // decimal digits, 0 to 65535
  explicit IString(std::uint32_t value);      // decimal digits, 0 to 4294967295
  explicit IString(std::int32_t value);       // decimal digits with a leading '-' when negative

  std::size_t length() const { return text_.size(); }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  const char* c_str() const { return text_.c_str(); }
  operator const char*() const = delete;      // use c_str(): a text may hold zero bytes
  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }
  char operator[](std::size_t i) const { return text_[i]; }

  // Reads the text as a decimal number and replaces it by the number's bytes,
  // most significant first, leading zero bytes dropped, at least one byte.
  // A text that is not a run of decimal digits becomes empty.
  IString& d2c();
  // Replaces every byte by two upper-case hexadecimal digits, high half first.
  IString& c2x();
  // Makes the text exactly `width` characters: filled on the left with `pad`
  // when shorter, its leftmost characters dropped when longer.
  IString& rightJustify(unsigned width, char pad = ' ');

  IString& operator+=(const IString& other) { text_ += other.text_; return *this; }
  IString& operator+=(const char* other) { text_ += IString(other).text_; return *this; }
  IString operator+(const IString& other) const { return IString(text_ + other.text_); }
  IString operator+(const char* other) const { return IString(text_ + IString(other).text_); }
  friend IString operator+(const char* left, const IString& right) { return IString(IString(left).text_ + right.text_); }

  friend bool operator==(const IString& a, const IString& b) { return a.text_ == b.text_; }
  friend bool operator==(const IString& a, const char* b) { return a.text_ == IString(b).text_; }
  friend std::strong_ordering operator<=>(const IString& a, const IString& b) { return a.text_ <=> b.text_; }
  friend std::ostream& operator<<(std::ostream& out, const IString& s) { return out << s.text_; }

private:
  std::string text_;
};
