#pragma once
// The host's named semaphores and shared-memory objects: POSIX objects in
// /dev/shm and System V sets and segments from /proc/sysvipc.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/mapsreader.h"

namespace hostreading {

struct PosixObject {
  std::string name;  // the full path, "/dev/shm/NAME"
  FileId id;         // what a process's maps names it by
};

struct PosixObjects {
  std::vector<PosixObject> semaphores;    // sem.NAME
  std::vector<PosixObject> sharedMemory;  // every other regular file
};

struct SysvShm {
  std::uint32_t key = 0;
  std::uint32_t id = 0;
  std::uint32_t attachCount = 0;
};

struct SysvSem {
  std::uint32_t key = 0;
  std::uint32_t id = 0;
};

// Caps on what is taken from the folders and tables.
constexpr std::size_t kMaxIpcObjects = 65535;
constexpr std::size_t kMaxSysvTable = 4u << 20;

// The regular files directly in `devShmRoot`, by name ascending. Links,
// folders and special files are left out, so nothing is followed.
PosixObjects readPosixObjects(const std::string& devShmRoot);

// The rows of sysvipc/shm and sysvipc/sem below `procRootFd`; a table that
// cannot be read is empty.
std::vector<SysvShm> readSysvShm(int procRootFd);
std::vector<SysvSem> readSysvSem(int procRootFd);

}  // namespace hostreading
