#pragma once
// What the reading takes from an executable or shared object: the names of
// the libraries it needs (DT_NEEDED), its own soname and its loadable
// segments. Read with libelf, once per file version: the results are kept
// by the file's own (device, inode, modification time, change time, size),
// whichever name it was reached by.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/mapsreader.h"

namespace hostreading {

struct ElfInfo {
  bool valid = false;               // the file was read as an ELF object
  std::string soname;               // DT_SONAME, empty when it has none
  std::vector<std::string> needed;  // DT_NEEDED, in file order
  std::uint32_t loadSegments = 0;   // PT_LOAD program headers
};

// Caps on what one file may hand over.
constexpr std::size_t kMaxNeeded = 4096;
constexpr std::size_t kMaxElfName = 4096;

// The ELF facts of the file at `path`. A file that cannot be opened, is not
// a regular file or is no sound ELF object gives an invalid (empty) result.
// The result is shared with the cache; it never changes.
std::shared_ptr<const ElfInfo> readElfInfo(const std::string& path);

// The ELF facts of the file that a process maps as `file` (its executable
// when `isExecutable`). Read from the path that maps gives while that path
// still names the mapped file (the same device and inode); a file deleted or
// replaced since is read through the process's own mapping below its folder
// `procDir`: map_files/START-END, which opens only with privileges, or else
// exe for its executable.
std::shared_ptr<const ElfInfo> readMappedElfInfo(int procDir, const MappedFile& file, bool isExecutable);

// Empties the cache (tests).
void clearElfCache();
// How many files have been parsed since the program started (tests, bench).
std::uint64_t elfParseCount();

}  // namespace hostreading
