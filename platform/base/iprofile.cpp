/*
 * Reads and changes single values of a settings file through calls that each work on the file's
 * current text. Queries go through withText, which reads and parses the file and hands the result
 * to a small function; changes give updateProfileFile a function that parses the text it receives
 * and returns the new one. Where a call takes a key, its name is checked and the section settled
 * before the file is touched. Between calls the object keeps just the file name and the default
 * section.
 */
#include "platform/base/iprofile.h"

#include "platform/base/profilefile.h"
#include "platform/base/profiletext.h"

namespace {

// `what` is the word that the message puts before "name": "section" or "key".
void checkName(const IString& name, const char* what) {
  if (!isValidProfileName(name.view())) {
    throw IInvalidParameter(IString("The profile ") + what + " name \"" + name +
                            "\" is empty or holds one of '=', '[', ']', a line break or a zero byte.");
  }
}

// The text's sections and keys, or the IException that names the file and
// the line that cannot be parsed.
ProfileText parse(const IString& fileName, std::string_view text) {
  ProfileSyntaxError error;
  std::optional<ProfileText> parsed = ProfileText::read(text, error);
  if (!parsed) {
    throw IDeviceError("The profile file " + profileFullName(fileName) + " cannot be parsed: line " +
                       IString(static_cast<ULONG>(error.line)) + " " + IString(error.reason) + ".");
  }
  // The move is spelled out because `*parsed` is not a plain local variable, so returning it bare
  // would copy the sections.
  return std::move(*parsed);
}

}  // namespace

// The return type is deduced, so this definition has to stand before the methods that call it.
template <typename Use>
auto IProfile::withText(Use&& use) const {
  const std::string text = readProfileFile(fileName_).value_or(std::string());
  // The parsed text is a temporary that ends with this statement: `use` must return a value of its
  // own, never a pointer into the sections.
  return use(parse(fileName_, text));
}

IProfile::IProfile(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0') throw IInvalidParameter("The profile needs a file name.");
  fileName_ = IString(fileName);
  // The result is dropped; the call is made for the exception that an unreadable or malformed file
  // raises.
  withText([](const ProfileText&) { return 0; });
}

IProfile& IProfile::setDefaultApplicationName(const IString& applicationName) {
  checkName(applicationName, "section");
  defaultApplication_ = applicationName;
  return *this;
}

// Only null selects the default section. An empty string counts as a name and goes through
// checkName.
std::string IProfile::sectionFor(const char* applicationName) const {
  if (applicationName != nullptr) {
    checkName(IString(applicationName), "section");
    return applicationName;
  }
  if (defaultApplication_.empty()) {
    throw IInvalidRequest("The profile " + fileName_ + " has no default section, and the call names none.");
  }
  return defaultApplication_.str();
}

bool IProfile::containsKeyName(const IString& key, const char* applicationName) const {
  checkName(key, "key");
  const std::string section = sectionFor(applicationName);
  return withText([&](const ProfileText& text) { return text.key(section, key.view()) != nullptr; });
}

bool IProfile::containsApplication(const IString& applicationName) const {
  return withText([&](const ProfileText& text) { return text.section(applicationName.view()) != nullptr; });
}

ULONG IProfile::numberOfKeys(const char* applicationName) const {
  const std::string section = sectionFor(applicationName);
  return withText([&](const ProfileText& text) {
    const ProfileTextSection* s = text.section(section);
    return s ? static_cast<ULONG>(s->keys.size()) : ULONG(0);
  });
}

IString IProfile::elementWithKey(const IString& key, const char* applicationName) const {
  checkName(key, "key");
  const std::string section = sectionFor(applicationName);
  return withText([&](const ProfileText& text) {
    const ProfileTextKey* found = text.key(section, key.view());
    if (found == nullptr) {
      throw IInvalidRequest("The profile " + fileName_ + " has no key \"" + key + "\" in section \"" +
                            IString(section) + "\".");
    }
    // The value becomes an IString here, while the parsed text that `found` points into still
    // exists.
    return IString(ProfileText::value(*found));
  });
}

LONG IProfile::integerWithKey(const IString& key, const char* applicationName) const {
  IString value = elementWithKey(key, applicationName);
  if (value.length() < 4) {
    throw IInvalidRequest("The profile " + fileName_ + " holds " + IString(static_cast<ULONG>(value.length())) +
                          " bytes under the key \"" + key + "\", too few for an integer of 4 bytes.");
  }
  ULONG bits = 0;
  // Goes from the last byte down, so the first ends up lowest: 2C 01 00 00 gives 0, 0, 1, then
  // 0x12C = 300. Without the cast to unsigned char, a byte from 0x80 up could be sign-extended and
  // overwrite the higher bits.
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(value[static_cast<std::size_t>(i)]);
  return static_cast<LONG>(bits);
}

IProfile& IProfile::addOrReplaceElementWithKey(const IString& key, LONG value, const char* applicationName) {
  ULONG bits = static_cast<ULONG>(value);
  std::string bytes(4, '\0');
  // The reverse of integerWithKey: 300 becomes 2C 01 00 00, and -2 becomes FE FF FF FF.
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  store(key, std::move(bytes), applicationName);
  return *this;
}

IProfile& IProfile::addOrReplaceElementWithKey(const IString& key, const IString& value,
                                               const char* applicationName) {
  store(key, value.str(), applicationName);
  return *this;
}

void IProfile::store(const IString& key, std::string value, const char* applicationName) {
  checkName(key, "key");
  const std::string section = sectionFor(applicationName);
  // The new text must be built from the `text` passed in, not from an earlier read, or a change
  // made in between would be lost.
  updateProfileFile(fileName_, [&](std::string_view text) -> std::optional<std::string> {
    return parse(fileName_, text).withValue(section, key.view(), value);
  });
}

IProfile& IProfile::removeElementWithKey(const IString& key, const char* applicationName) {
  checkName(key, "key");
  const std::string section = sectionFor(applicationName);
  updateProfileFile(fileName_, [&](std::string_view text) {
    return parse(fileName_, text).withoutKey(section, key.view());
  });
  return *this;
}
