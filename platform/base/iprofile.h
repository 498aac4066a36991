#pragma once
// IProfile: a settings file of named byte strings, grouped in sections (the
// profile's "applications").
//
// The file is text of our own format (profiletext.h): a line "[section]"
// opens a section, and each following line "key=HEX" holds one key with the
// value's bytes as upper case hexadecimal digits, two a byte, high half
// first; an empty value is "key=". Sections and keys keep the order in which
// they were first added:
//
//     [kelmsort]
//     toolbar=7C000000
//     FontFace=48656C76
//
// Integers are stored as 4 bytes, least significant first; texts as their
// bytes without a terminator.
//
// The object holds no copy of the file: every read reads the file as it
// stands, and every write reads it afresh under a lock and changes the one
// key, so that what another instance or a hand edit wrote in the meantime is
// kept, byte for byte, with every other section and key in its place.
// Opening reads the file once: a file that cannot be read or parsed raises
// an IException naming the file (and the line), so that no profile object
// ever exists for it and nothing can overwrite it; a read that meets such a
// file later raises the same. A file that does not exist gives an empty
// profile. What the profile accepts as its file (no link of another user,
// only a regular file of at most 1 MiB) and how it replaces it atomically is
// described in profilefile.h. A write that fails raises an IException and
// leaves the file as it was.
//
// Names of sections and keys must be non-empty and hold none of '=', '[',
// ']', a line break or a zero byte; any other name raises IInvalidParameter.

#include <string>

#include "platform/base/iexcept.h"
#include "platform/base/istring.h"
#include "platform/base/types.h"

class IProfile {
public:
  // Opens the profile file of that name (a relative name is taken from the
  // process's current directory).
  explicit IProfile(const char* fileName);
  explicit IProfile(const IString& fileName) : IProfile(fileName.c_str()) {}

  IProfile(const IProfile&) = delete;
  IProfile& operator=(const IProfile&) = delete;
  IProfile(IProfile&&) = default;
  IProfile& operator=(IProfile&&) = default;

  const IString& fileName() const { return fileName_; }

  // The section that every call naming none uses. Setting it touches no file.
  IProfile& setDefaultApplicationName(const IString& applicationName);
  const IString& defaultApplicationName() const { return defaultApplication_; }

  // The value's first 4 bytes, least significant first, as a signed 32-bit
  // integer. Raises an IException when the key is missing or its value is
  // shorter than 4 bytes. A longer value (which this program never writes)
  // counts by its first 4 bytes, as the window rectangle's 8-byte values
  // count by their first 8.
  LONG integerWithKey(const IString& key, const char* applicationName = nullptr) const;

  // Exactly the stored bytes; raises an IException when the key is missing.
  IString elementWithKey(const IString& key, const char* applicationName = nullptr) const;

  bool containsKeyName(const IString& key, const char* applicationName = nullptr) const;
  bool containsApplication(const IString& applicationName) const;
  // The number of keys of the section (0 for one that does not exist).
  ULONG numberOfKeys(const char* applicationName = nullptr) const;

  // Store the integer as 4 bytes, least significant first, or the text's
  // bytes; either replaces a value stored under the key before (in its place)
  // or adds the key after the section's others. Both write the file.
  IProfile& addOrReplaceElementWithKey(const IString& key, LONG value, const char* applicationName = nullptr);
  IProfile& addOrReplaceElementWithKey(const IString& key, const IString& value,
                                       const char* applicationName = nullptr);

  // Removes the key (a section left without keys goes with it) and writes
  // the file; a key that does not exist changes nothing and writes nothing.
  IProfile& removeElementWithKey(const IString& key, const char* applicationName = nullptr);

private:
  // The file's sections and keys as they stand now, given to use.
  template <typename Use>
  auto withText(Use&& use) const;
  std::string sectionFor(const char* applicationName) const;
  void store(const IString& key, std::string value, const char* applicationName);

  IString fileName_;
  IString defaultApplication_;
};
