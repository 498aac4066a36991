// Hands arbitrary bytes to the profile's parser as the text of a profile
// file. A text that cannot be read must name a line of it. A text that can
// is read key by key, and then changed as a write changes it: one key gets a
// new value (an existing key or a new one, in an existing section or a new
// one) and one key is removed. Each changed text must read back with the
// changed key as written and every other key, section and order as before;
// writing a value that a key already holds in upper-case digits must give
// the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/profiletext.h"

namespace {

// Every key of a text as (section, key, value), in the order of the text.
struct Entry {
  std::string section, key, value;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> entriesOf(const ProfileText& text) {
  std::vector<Entry> entries;
  for (const ProfileTextSection& s : text.sections()) {
    for (const ProfileTextKey& k : s.keys) {
      entries.push_back({std::string(s.name), std::string(k.name), ProfileText::value(k)});
    }
  }
  return entries;
}

void check(bool condition) {
  if (!condition) std::abort();
}

// Reads the changed text, which must be readable, and compares its keys
// with the expected ones.
void expectEntries(const std::string& changed, const std::vector<Entry>& expected) {
  ProfileSyntaxError error;
  std::optional<ProfileText> again = ProfileText::read(changed, error);
  check(again.has_value());
  check(entriesOf(*again) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  ProfileSyntaxError error;
  std::optional<ProfileText> text = ProfileText::read(input, error);
  if (!text) {
    std::size_t lines = 1;
    for (char c : input) lines += c == '\n';
    check(error.line >= 1 && error.line <= lines && !error.reason.empty());
    return 0;
  }
  const std::vector<Entry> entries = entriesOf(*text);
  for (const Entry& e : entries) {
    const ProfileTextKey* key = text->key(e.section, e.key);
    check(key != nullptr && ProfileText::value(*key) == e.value);
    check(text->section(e.section) != nullptr);
  }

  // The key to write: chosen by the input's length among the keys there,
  // or a new one in a section that is there or a new one.
  const std::size_t pick = entries.empty() ? 0 : size % (entries.size() + 2);
  std::string section = pick < entries.size() ? entries[pick].section
                        : !text->sections().empty() && pick == entries.size()
                            ? std::string(text->sections().front().name)
                            : "fuzz section";
  std::string key = pick < entries.size() ? entries[pick].key : "fuzz key " + std::to_string(size);
  if (pick >= entries.size() && text->key(section, key) != nullptr) return 0;
  const std::string value(input.substr(0, size % 41));

  std::vector<Entry> expected = entries;
  bool replaced = false;
  for (Entry& e : expected) {
    if (e.section == section && e.key == key) {
      e.value = value;
      replaced = true;
    }
  }
  if (!replaced) {
    // A new key goes after the last key of its section.
    auto at = expected.end();
    bool sectionHasKeys = false;
    for (auto e = expected.begin(); e != expected.end(); ++e) {
      if (e->section == section) {
        at = e + 1;
        sectionHasKeys = true;
      }
    }
    if (!sectionHasKeys && text->section(section) != nullptr) {
      // A section without keys: after the keys of the sections before it.
      at = expected.begin();
      for (const ProfileTextSection& s : text->sections()) {
        if (s.name == section) break;
        at += static_cast<std::ptrdiff_t>(s.keys.size());
      }
    }
    expected.insert(at, Entry{section, key, value});
  }
  const std::string written = text->withValue(section, key, value);
  expectEntries(written, expected);

  // Writing the same value again changes no byte.
  {
    std::optional<ProfileText> again = ProfileText::read(written, error);
    check(again->withValue(section, key, value) == written);
  }

  // The first key that holds upper-case digits, written with its own value.
  [&] {
    for (const ProfileTextSection& s : text->sections()) {
      for (const ProfileTextKey& k : s.keys) {
        if (k.hex.find_first_of("abcdef") != std::string_view::npos) continue;
        check(text->withValue(s.name, k.name, ProfileText::value(k)) == input);
        return;
      }
    }
  }();

  // Removing the written key gives the keys as they were, less that one.
  std::vector<Entry> without = expected;
  std::erase_if(without, [&](const Entry& e) { return e.section == section && e.key == key; });
  std::optional<ProfileText> again = ProfileText::read(written, error);
  std::optional<std::string> removed = again->withoutKey(section, key);
  check(removed.has_value());
  expectEntries(*removed, without);
  return 0;
}
