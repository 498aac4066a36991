/*
 * Turns maps text into a list with one entry per device and inode pair. parseMaps cuts the text
 * into lines, parseLine consumes each from the front through the small take and skip helpers, and
 * a hash map from file identity to list index merges repeated mappings. A line that fails to parse
 * is dropped and the scan goes on.
 */
#include "platform/os/mapsreader.h"

#include <sys/sysmacros.h>

#include <unordered_map>

namespace hostreading {
namespace {

// Reads a hexadecimal or decimal number at the front of `s`, advancing it.
bool takeNumber(std::string_view& s, int base, std::uint64_t& value) {
  std::size_t i = 0;
  std::uint64_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else break;
    // Tests before multiplying, so v * base + d cannot wrap: in base 16, sixteen f digits pass and
    // a seventeenth digit fails. On failure neither `s` nor `value` has changed.
    if (v > (UINT64_MAX - d) / static_cast<unsigned>(base)) return false;
    v = v * static_cast<unsigned>(base) + d;
  }
  if (i == 0) return false;
  value = v;
  s.remove_prefix(i);
  return true;
}

bool takeChar(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

void skipBlanks(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
}

// One line: "start-end perms offset major:minor inode   path".
bool parseLine(std::string_view line, MappedFile& out) {
  std::uint64_t start, end, offset, major, minor, inode;
  if (!takeNumber(line, 16, start) || !takeChar(line, '-') || !takeNumber(line, 16, end)) return false;
  skipBlanks(line);
  if (line.size() < 4) return false;
  // The permissions are four characters, as in "r-xp", so index 2 is the execute flag.
  bool exec = line[2] == 'x';
  line.remove_prefix(4);
  skipBlanks(line);
  if (!takeNumber(line, 16, offset)) return false;
  skipBlanks(line);
  if (!takeNumber(line, 16, major) || !takeChar(line, ':') || !takeNumber(line, 16, minor)) return false;
  skipBlanks(line);
  if (!takeNumber(line, 10, inode)) return false;
  skipBlanks(line);
  if (inode == 0 || line.empty() || line.front() != '/') return false;
  // The casts below would cut a wider number and could give the identity of another device.
  if (major > 0xFFFFFFFFu || minor > 0xFFFFFFFFu) return false;
  out.id.dev = makedev(static_cast<unsigned>(major), static_cast<unsigned>(minor));
  out.id.ino = inode;
  // Takes the whole rest of the line, so blanks inside a path survive.
  out.path.assign(line);
  out.executable = exec;
  out.start = start;
  out.end = end;
  return true;
}

}  // namespace

std::vector<MappedFile> parseMaps(std::string_view text) {
  std::vector<MappedFile> files;
  std::unordered_map<FileId, std::size_t, FileIdHash> seen;
  MappedFile entry;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) break;  // a line cut by the read cap
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    if (line.size() > kMaxMapsLine || !parseLine(line, entry)) continue;
    auto [it, inserted] = seen.try_emplace(entry.id, files.size());
    if (inserted) {
      if (files.size() >= kMaxMappedFiles) {
        // Takes back the index just added, which would point past the end of `files`. The scan
        // continues because later lines may still mark a kept file executable.
        seen.erase(it);
        continue;
      }
      files.push_back(entry);
    } else if (entry.executable) {
      // Path and range stay those of the first mapping; "r--p" followed by "r-xp" gives one
      // executable entry with the first range.
      files[it->second].executable = true;
    }
  }
  return files;
}

}  // namespace hostreading
