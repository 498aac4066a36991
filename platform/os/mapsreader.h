#pragma once
// Reads the text of /proc/PID/maps into the distinct files that a process
// maps: what its modules, shared-memory objects and semaphores are found by.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hostreading {

// A file as the kernel names it in maps: its device and inode.
struct FileId {
  std::uint64_t dev = 0;  // as makedev(major, minor), comparable with st_dev
  std::uint64_t ino = 0;
  bool operator==(const FileId&) const = default;
};

struct FileIdHash {
  std::size_t operator()(const FileId& id) const noexcept {
    return std::hash<std::uint64_t>()(id.dev * 0x9E3779B97F4A7C15ull ^ id.ino);
  }
};

struct MappedFile {
  FileId id;
  std::string path;         // as maps gives it, " (deleted)" included
  bool executable = false;  // some mapping of it may execute code
  // The address range of one mapping of it, [start, end): the name of its
  // entry in /proc/PID/map_files.
  std::uint64_t start = 0, end = 0;
};

// The longest maps line that is read; a longer one (a path of absurd length)
// is skipped.
constexpr std::size_t kMaxMapsLine = 8192;
// The most distinct files kept of one process.
constexpr std::size_t kMaxMappedFiles = 65535;

// The distinct files (inode not 0, path beginning with '/') that `text`
// maps, in order of their first mapping. A cut last line is ignored.
std::vector<MappedFile> parseMaps(std::string_view text);

}  // namespace hostreading
