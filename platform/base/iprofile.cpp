#include "platform/base/iprofile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Names end up on lines of their own; a character that the file format gives
// a meaning to would make the file unreadable or read back differently.
bool isValidName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (c == '=' || c == '[' || c == ']' || c == '\n' || c == '\r' || c == '\0') return false;
  }
  return true;
}

void checkName(const IString& name, const char* what) {
  if (!isValidName(name.view())) {
    throw IInvalidParameter(IString("The profile ") + what + " name \"" + name +
                            "\" is empty or holds one of '=', '[', ']', a line break or a zero byte.");
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool decodeHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = hexDigit(hex[i]);
    int low = hexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

IString errnoText(int error) { return IString(std::strerror(error)); }

// A failure of the host to read or write the file, as the matching exception.
[[noreturn]] void throwFileError(const IString& text, int error) {
  IString full = text + ": " + errnoText(error) + ".";
  if (error == EACCES || error == EPERM || error == EROFS) throw IAccessError(full, static_cast<ULONG>(error));
  throw IDeviceError(full, static_cast<ULONG>(error));
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { int fd = fd_; fd_ = -1; return fd; }
  void reset() { if (fd_ >= 0) ::close(fd_); fd_ = -1; }

private:
  int fd_;
};

std::string directoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

IProfile::IProfile(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0') throw IInvalidParameter("The profile needs a file name.");
  fileName_ = IString(fileName);
  load();
}

void IProfile::load() {
  const std::string& path = fileName_.str();
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    // A file that is not there, or whose directory is not there, is a
    // profile that has no keys yet.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return;
    throwFileError("The profile file " + fileName_ + " cannot be opened", error);
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      throwFileError("The profile file " + fileName_ + " cannot be read", error);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }

  std::vector<Section> sections;
  std::size_t start = 0;
  ULONG lineNumber = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;

    auto fail = [&](const char* why) {
      throw IDeviceError("The profile file " + fileName_ + " cannot be parsed: line " + IString(lineNumber) + " " +
                         why + ".");
    };
    if (line.front() == '[') {
      if (line.size() < 2 || line.back() != ']') fail("opens a section but does not end with ']'");
      std::string_view name = line.substr(1, line.size() - 2);
      if (!isValidName(name)) fail("names a section that is empty or holds '=', '[', ']' or a zero byte");
      for (const Section& s : sections) {
        if (s.name == name) fail("repeats a section of an earlier line");
      }
      sections.push_back(Section{std::string(name), {}});
      continue;
    }
    auto equals = line.find('=');
    if (equals == std::string_view::npos) fail("is neither a section \"[name]\" nor a key \"name=value\"");
    if (sections.empty()) fail("holds a key before the first section");
    std::string_view key = line.substr(0, equals);
    if (!isValidName(key)) fail("names a key that is empty or holds '[', ']' or a zero byte");
    std::string value;
    if (!decodeHex(line.substr(equals + 1), value)) fail("holds a value that is not an even number of hexadecimal digits");
    Section& section = sections.back();
    for (const auto& entry : section.keys) {
      if (entry.first == key) fail("repeats a key of the same section");
    }
    section.keys.emplace_back(std::string(key), std::move(value));
  }
  sections_ = std::move(sections);
}

IProfile& IProfile::setDefaultApplicationName(const IString& applicationName) {
  checkName(applicationName, "section");
  defaultApplication_ = applicationName;
  return *this;
}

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

const IProfile::Section* IProfile::findSection(const std::string& name) const {
  for (const Section& s : sections_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

const std::string* IProfile::findValue(const IString& key, const char* applicationName) const {
  checkName(key, "key");
  const Section* section = findSection(sectionFor(applicationName));
  if (section == nullptr) return nullptr;
  for (const auto& entry : section->keys) {
    if (entry.first == key.str()) return &entry.second;
  }
  return nullptr;
}

bool IProfile::containsKeyName(const IString& key, const char* applicationName) const {
  return findValue(key, applicationName) != nullptr;
}

bool IProfile::containsApplication(const IString& applicationName) const {
  return findSection(applicationName.str()) != nullptr;
}

ULONG IProfile::numberOfKeys(const char* applicationName) const {
  const Section* section = findSection(sectionFor(applicationName));
  return section ? static_cast<ULONG>(section->keys.size()) : 0;
}

IString IProfile::elementWithKey(const IString& key, const char* applicationName) const {
  const std::string* value = findValue(key, applicationName);
  if (value == nullptr) {
    throw IInvalidRequest("The profile " + fileName_ + " has no key \"" + key + "\" in section \"" +
                          IString(sectionFor(applicationName)) + "\".");
  }
  return IString(*value);
}

LONG IProfile::integerWithKey(const IString& key, const char* applicationName) const {
  IString value = elementWithKey(key, applicationName);
  if (value.length() < 4) {
    throw IInvalidRequest("The profile " + fileName_ + " holds " + IString(static_cast<ULONG>(value.length())) +
                          " bytes under the key \"" + key + "\", too few for an integer of 4 bytes.");
  }
  ULONG bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(value[static_cast<std::size_t>(i)]);
  return static_cast<LONG>(bits);
}

IProfile& IProfile::addOrReplaceElementWithKey(const IString& key, LONG value, const char* applicationName) {
  ULONG bits = static_cast<ULONG>(value);
  std::string bytes(4, '\0');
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
  const std::string sectionName = sectionFor(applicationName);
  // The change is made on a copy, which replaces the contents only once the
  // file holds it, so a failed write leaves the object as the file is.
  std::vector<Section> changed = sections_;
  Section* section = nullptr;
  for (Section& s : changed) {
    if (s.name == sectionName) section = &s;
  }
  if (section == nullptr) {
    changed.push_back(Section{sectionName, {}});
    section = &changed.back();
  }
  bool replaced = false;
  for (auto& entry : section->keys) {
    if (entry.first == key.str()) {
      entry.second = std::move(value);
      replaced = true;
      break;
    }
  }
  if (!replaced) section->keys.emplace_back(key.str(), std::move(value));
  save(changed);
  sections_ = std::move(changed);
}

IProfile& IProfile::removeElementWithKey(const IString& key, const char* applicationName) {
  if (!containsKeyName(key, applicationName)) return *this;
  const std::string sectionName = sectionFor(applicationName);
  std::vector<Section> changed = sections_;
  for (auto s = changed.begin(); s != changed.end(); ++s) {
    if (s->name != sectionName) continue;
    std::erase_if(s->keys, [&](const auto& entry) { return entry.first == key.str(); });
    if (s->keys.empty()) changed.erase(s);
    break;
  }
  save(changed);
  sections_ = std::move(changed);
  return *this;
}

std::string IProfile::serialize(const std::vector<Section>& sections) const {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string text;
  for (const Section& s : sections) {
    text += '[';
    text += s.name;
    text += "]\n";
    for (const auto& [key, value] : s.keys) {
      text += key;
      text += '=';
      for (unsigned char c : value) {
        text += hex[c >> 4];
        text += hex[c & 0x0F];
      }
      text += '\n';
    }
  }
  return text;
}

void IProfile::save(const std::vector<Section>& sections) const {
  // A profile that is a symbolic link is replaced where the link points, so
  // that the link stays a link.
  std::string path = fileName_.str();
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      path = resolved;
      std::free(resolved);
    } else {
      // A link to a file that does not exist yet: the file is made where
      // the link points.
      std::string target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 4096), '\0');
      ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
      if (n > 0) {
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : directoryOf(path) + "/" + target;
      }
    }
  }
  const std::string text = serialize(sections);
  const IString failure = "The profile file " + fileName_ + " cannot be written";

  // The temporary file lies beside the profile, so that the rename stays on
  // one file system and is atomic. Its name is unique to this process and
  // write; one left behind by a crash is never read.
  static ULONG counter = 0;
  const std::size_t slash = path.rfind('/');
  const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string temp =
      prefix + "." + base + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  const std::string dir = directoryOf(path);

  FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() < 0) {
    const int error = errno;
    throwFileError(failure, error);
  }
  auto abandon = [&](int error) {
    fd.reset();
    ::unlink(temp.c_str());
    throwFileError(failure, error);
  };

  // A profile that exists keeps its permissions; a new one gets the default
  // permissions of new files (0666 less the umask, as open applied them).
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && ::fchmod(fd.get(), old.st_mode & 07777) != 0) abandon(errno);

  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon(errno);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0) abandon(errno);
  if (::close(fd.release()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    throwFileError(failure, error);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    throwFileError(failure, error);
  }
  // Flush the directory entry too, so that the rename itself survives a
  // crash. A directory that cannot be flushed does not undo the write.
  FileDescriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0) ::fsync(dirFd.get());
}
