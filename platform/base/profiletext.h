#pragma once
// The text of a profile file: reading it into sections and keys, and changing
// one key in it with every other byte of the text kept as it stands.
//
// A line "[section]" opens a section; each following line "key=HEX" holds one
// key with the value's bytes as hexadecimal digits, two a byte, high half
// first (upper or lower case; written upper case); an empty value is "key=".
// Lines end with "\n" or "\r\n"; blank lines are allowed anywhere. A key
// before the first section, a repeated section, a key repeated within its
// section and any other line make the text unreadable.
//
// Reading takes one pass over the text with a hash of the names seen, so its
// time grows with the text's length alone.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A name that the format can hold: non-empty, with none of '=', '[', ']', a
// line break or a zero byte.
bool isValidProfileName(std::string_view name);

// Why a text cannot be read: the line (from 1) and what is wrong with it.
struct ProfileSyntaxError {
  std::size_t line = 0;
  std::string reason;
};

// One key of a section, as it lies in the text that was read.
struct ProfileTextKey {
  std::string_view name;
  std::string_view hex;         // the value's digits as written
  std::size_t lineBegin = 0;    // offset of the line's first byte
  std::size_t contentEnd = 0;   // offset of its line break (or the text's end)
  std::size_t lineEnd = 0;      // offset just past its line break
};

struct ProfileTextSection {
  std::string_view name;
  std::size_t headerBegin = 0;  // the "[name]" line, as for a key
  std::size_t headerContentEnd = 0;
  std::size_t headerEnd = 0;
  std::vector<ProfileTextKey> keys;  // in the order of the text
  std::unordered_map<std::string_view, std::size_t> keyIndex;
};

// The sections and keys of one text. It refers into the text it was read
// from, which must outlive it and stay unchanged.
class ProfileText {
public:
  // Reads the text; nullopt and the error when it cannot be read.
  static std::optional<ProfileText> read(std::string_view text, ProfileSyntaxError& error);

  const std::vector<ProfileTextSection>& sections() const { return sections_; }
  const ProfileTextSection* section(std::string_view name) const;
  const ProfileTextKey* key(std::string_view section, std::string_view name) const;

  // The stored bytes of a key that was read.
  static std::string value(const ProfileTextKey& key);

  // The text with the key's value replaced in its line, or with a new line
  // for the key after the section's last key (a new section goes at the
  // end). Every other byte stays as it is; the new line ends as the line
  // before it does. The names must be valid.
  std::string withValue(std::string_view section, std::string_view name, std::string_view value) const;
  // The text without the key's line, and without the section's line when
  // the section keeps no key; nullopt when there is no such key.
  std::optional<std::string> withoutKey(std::string_view section, std::string_view name) const;

private:
  explicit ProfileText(std::string_view text) : text_(text) {}

  std::string_view text_;
  std::vector<ProfileTextSection> sections_;
  std::unordered_map<std::string_view, std::size_t> sectionIndex_;
};
