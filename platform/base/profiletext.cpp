/*
 * Turns the text of a profile into an index of sections and keys, and builds changed copies of
 * that text by splicing. Reading stores string views and byte offsets into the caller's text
 * instead of copies, and checks names and hex digits on the way. Lookups go from a name through a
 * hash map to a position in a vector. The editing methods look the key up, then copy the text
 * around the offsets found, so the object keeps describing the old text and a result must be read
 * again before a further edit.
 */
#include "platform/base/profiletext.h"

namespace {

// The -1 is what isHex tests for; value() does not test for it and relies on digits that read()
// has already accepted.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isHex(std::string_view digits) {
  if (digits.size() % 2 != 0) return false;
  for (char c : digits) {
    if (hexDigit(c) < 0) return false;
  }
  return true;
}

// The value "A\n" under the name k gives "k=410A". The loop takes unsigned bytes because a
// negative char would index outside the digit table.
std::string keyLine(std::string_view name, std::string_view value) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(name.size() + 1 + 2 * value.size());
  line += name;
  line += '=';
  for (unsigned char c : value) {
    line += hex[c >> 4];
    line += hex[c & 0x0F];
  }
  return line;
}

}  // namespace

bool isValidProfileName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (c == '=' || c == '[' || c == ']' || c == '\n' || c == '\r' || c == '\0') return false;
  }
  return true;
}

std::optional<ProfileText> ProfileText::read(std::string_view text, ProfileSyntaxError& error) {
  ProfileText result(text);
  std::size_t start = 0;
  std::size_t lineNumber = 0;
  while (start < text.size()) {
    const std::size_t begin = start;
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::size_t contentEnd = end;
    // At most one '\r' is dropped, so a second one stays in the line. For "a=41\r\n" at offset 0,
    // contentEnd is 4 and next is 6.
    if (contentEnd > begin && text[contentEnd - 1] == '\r') --contentEnd;
    std::string_view line = text.substr(begin, contentEnd - begin);
    start = next;
    // Blank lines are counted before they are skipped, so that a reported number matches the line
    // in the file.
    ++lineNumber;
    if (line.empty()) continue;

    auto fail = [&](const char* why) {
      error.line = lineNumber;
      error.reason = why;
      return std::nullopt;
    };
    if (line.front() == '[') {
      if (line.size() < 2 || line.back() != ']') return fail("opens a section but does not end with ']'");
      std::string_view name = line.substr(1, line.size() - 2);
      if (!isValidProfileName(name)) return fail("names a section that is empty or holds '=', '[', ']' or a zero byte");
      // The size before push_back is the index that the new section will get; emplace fails on a
      // name already present.
      if (!result.sectionIndex_.emplace(name, result.sections_.size()).second) {
        return fail("repeats a section of an earlier line");
      }
      ProfileTextSection section;
      section.name = name;
      section.headerBegin = begin;
      section.headerContentEnd = contentEnd;
      section.headerEnd = next;
      result.sections_.push_back(std::move(section));
      continue;
    }
    // The first '=' splits the line, so a second one falls into the value and isHex refuses it.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("is neither a section \"[name]\" nor a key \"name=value\"");
    if (result.sections_.empty()) return fail("holds a key before the first section");
    std::string_view name = line.substr(0, equals);
    if (!isValidProfileName(name)) return fail("names a key that is empty or holds '[', ']' or a zero byte");
    std::string_view hex = line.substr(equals + 1);
    if (!isHex(hex)) return fail("holds a value that is not an even number of hexadecimal digits");
    // This reference is used only within this pass, as a later push_back may move the sections.
    ProfileTextSection& section = result.sections_.back();
    if (!section.keyIndex.emplace(name, section.keys.size()).second) return fail("repeats a key of the same section");
    section.keys.push_back(ProfileTextKey{name, hex, begin, contentEnd, next});
  }
  return result;
}

const ProfileTextSection* ProfileText::section(std::string_view name) const {
  auto found = sectionIndex_.find(name);
  return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

const ProfileTextKey* ProfileText::key(std::string_view sectionName, std::string_view name) const {
  const ProfileTextSection* s = section(sectionName);
  if (s == nullptr) return nullptr;
  auto found = s->keyIndex.find(name);
  return found == s->keyIndex.end() ? nullptr : &s->keys[found->second];
}

std::string ProfileText::value(const ProfileTextKey& key) {
  std::string bytes;
  bytes.reserve(key.hex.size() / 2);
  for (std::size_t i = 0; i + 1 < key.hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(hexDigit(key.hex[i]) * 16 + hexDigit(key.hex[i + 1])));
  }
  return bytes;
}

std::string ProfileText::withValue(std::string_view sectionName, std::string_view name,
                                   std::string_view value) const {
  const std::string line = keyLine(name, value);
  std::string result;
  // The 5 covers '[', ']', two line breaks and the one that an unfinished last line may need.
  result.reserve(text_.size() + line.size() + sectionName.size() + 5);
  if (const ProfileTextKey* old = key(sectionName, name)) {
    result.append(text_.substr(0, old->lineBegin));
    result.append(line);
    // Copying resumes at the old line break, not after it, so the line keeps its "\n" or "\r\n".
    result.append(text_.substr(old->contentEnd));
    return result;
  }
  const ProfileTextSection* s = section(sectionName);
  if (s == nullptr) {
    result.append(text_);
    if (!result.empty() && result.back() != '\n') result += '\n';
    result += '[';
    result += sectionName;
    result += "]\n";
    result += line;
    result += '\n';
    return result;
  }
  // After the section's last key, or after its header when it has none.
  const std::size_t contentEnd = s->keys.empty() ? s->headerContentEnd : s->keys.back().contentEnd;
  const std::size_t lineEnd = s->keys.empty() ? s->headerEnd : s->keys.back().lineEnd;
  std::string_view ending = text_.substr(contentEnd, lineEnd - contentEnd);
  result.append(text_.substr(0, lineEnd));
  if (ending.empty() || ending.back() != '\n') {
    // The line before was the text's last, without a line break: it gets one.
    ending = ending.empty() ? "\n" : "\r\n";
    // A final '\r' was already copied with the text up to lineEnd, so '\n' alone completes either
    // ending.
    result += '\n';
  }
  result.append(line);
  result.append(ending);
  result.append(text_.substr(lineEnd));
  return result;
}

std::optional<std::string> ProfileText::withoutKey(std::string_view sectionName, std::string_view name) const {
  const ProfileTextSection* s = section(sectionName);
  const ProfileTextKey* old = key(sectionName, name);
  // Past this check s cannot be null, since key() finds nothing in an absent section.
  if (old == nullptr) return std::nullopt;
  std::string result(text_.substr(0, old->lineBegin));
  result.append(text_.substr(old->lineEnd));
  // The count is from before the removal, so 1 means that the removed key was the last one left.
  if (s->keys.size() == 1) {
    // The header lies before the key, so its offsets still hold.
    result.erase(s->headerBegin, s->headerEnd - s->headerBegin);
  }
  return result;
}
