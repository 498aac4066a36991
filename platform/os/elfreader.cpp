#include "platform/os/elfreader.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace hostreading {
namespace {

struct Key {
  std::uint64_t dev, ino;
  std::int64_t mtimeSec, mtimeNsec;
  // A file written over in place, or a new file that got a deleted one's
  // inode number, can be given the old modification time and size again
  // (cp -p); its change time is set by the kernel alone.
  std::int64_t ctimeSec, ctimeNsec;
  std::int64_t size;
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  std::size_t operator()(const Key& k) const noexcept {
    std::uint64_t h = k.dev * 0x9E3779B97F4A7C15ull;
    h ^= k.ino + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(k.mtimeSec) * 31 + static_cast<std::uint64_t>(k.mtimeNsec);
    h ^= (static_cast<std::uint64_t>(k.ctimeSec) * 37 + static_cast<std::uint64_t>(k.ctimeNsec)) << 3;
    h ^= static_cast<std::uint64_t>(k.size) << 1;
    return static_cast<std::size_t>(h);
  }
};

Key keyOf(const struct stat& st) {
  return Key{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
             static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec),
             static_cast<std::int64_t>(st.st_ctim.tv_sec), static_cast<std::int64_t>(st.st_ctim.tv_nsec),
             static_cast<std::int64_t>(st.st_size)};
}

// The cache is bounded: past this many files it starts afresh.
constexpr std::size_t kMaxCached = 8192;

std::mutex cacheMutex;
std::unordered_map<Key, std::shared_ptr<const ElfInfo>, KeyHash>& cache() {
  static std::unordered_map<Key, std::shared_ptr<const ElfInfo>, KeyHash> files;
  return files;
}
std::uint64_t parses = 0;

std::shared_ptr<const ElfInfo> invalidInfo() {
  static const auto empty = std::make_shared<const ElfInfo>();
  return empty;
}

// A text of a string table, cut at kMaxElfName; elf_strptr checks that the
// offset lies inside the table and that the text ends inside it.
bool takeString(Elf* elf, std::size_t table, std::size_t offset, std::string& out) {
  const char* s = elf_strptr(elf, table, offset);
  if (!s) return false;
  out.assign(s, strnlen(s, kMaxElfName));
  return true;
}

void parse(int fd, ElfInfo& info) {
  // Plain reads, not a mapping: a file cut short while it is read then gives
  // a read error instead of a fault.
  Elf* elf = elf_begin(fd, ELF_C_READ, nullptr);
  if (!elf) return;
  struct Closer {
    Elf* e;
    ~Closer() { elf_end(e); }
  } closer{elf};
  if (elf_kind(elf) != ELF_K_ELF) return;

  std::size_t phnum = 0;
  if (elf_getphdrnum(elf, &phnum) != 0) return;
  for (std::size_t i = 0; i < phnum && i < 65536; ++i) {
    GElf_Phdr ph;
    if (gelf_getphdr(elf, static_cast<int>(i), &ph) && ph.p_type == PT_LOAD) ++info.loadSegments;
  }

  // The dynamic section and the string table it links to.
  Elf_Scn* scn = nullptr;
  std::size_t sections = 0;
  while ((scn = elf_nextscn(elf, scn)) != nullptr && ++sections < 65536) {
    GElf_Shdr sh;
    if (!gelf_getshdr(scn, &sh) || sh.sh_type != SHT_DYNAMIC) continue;
    Elf_Data* data = elf_getdata(scn, nullptr);
    if (!data || sh.sh_entsize == 0) break;
    std::size_t count = data->d_size / gelf_fsize(elf, ELF_T_DYN, 1, EV_CURRENT);
    for (std::size_t i = 0; i < count && i < 65536; ++i) {
      GElf_Dyn dyn;
      if (!gelf_getdyn(data, static_cast<int>(i), &dyn) || dyn.d_tag == DT_NULL) break;
      std::string name;
      if (dyn.d_tag == DT_NEEDED && info.needed.size() < kMaxNeeded) {
        if (takeString(elf, sh.sh_link, dyn.d_un.d_val, name)) info.needed.push_back(std::move(name));
      } else if (dyn.d_tag == DT_SONAME) {
        if (takeString(elf, sh.sh_link, dyn.d_un.d_val, name)) info.soname = std::move(name);
      }
    }
    break;
  }
  info.valid = true;
}

// The ELF facts of the file `name` below `dirfd` (a path with AT_FDCWD),
// reached through links. nullptr when the name leads nowhere, or, with
// `expected`, to another file than that one.
std::shared_ptr<const ElfInfo> readAt(int dirfd, const char* name, const FileId* expected) {
  struct stat st;
  if (::fstatat(dirfd, name, &st, 0) != 0) return nullptr;
  if (expected && (static_cast<std::uint64_t>(st.st_dev) != expected->dev ||
                   static_cast<std::uint64_t>(st.st_ino) != expected->ino))
    return nullptr;
  if (!S_ISREG(st.st_mode)) return invalidInfo();
  Key key = keyOf(st);
  {
    std::lock_guard lock(cacheMutex);
    auto it = cache().find(key);
    if (it != cache().end()) return it->second;
  }
  auto info = std::make_shared<ElfInfo>();
  int fd = ::openat(dirfd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    struct stat fst;
    // The file must still be the one whose key was taken, and a regular file.
    if (::fstat(fd, &fst) == 0 && S_ISREG(fst.st_mode) && keyOf(fst) == key) {
      static const bool ready = elf_version(EV_CURRENT) != EV_NONE;
      if (ready) parse(fd, *info);
    }
    ::close(fd);
  }
  std::lock_guard lock(cacheMutex);
  ++parses;
  if (cache().size() >= kMaxCached) cache().clear();
  cache().emplace(key, info);
  return info;
}

}  // namespace

std::shared_ptr<const ElfInfo> readElfInfo(const std::string& path) {
  auto info = readAt(AT_FDCWD, path.c_str(), nullptr);
  return info ? info : invalidInfo();
}

std::shared_ptr<const ElfInfo> readMappedElfInfo(int procDir, const MappedFile& file, bool isExecutable) {
  const bool deleted = file.path.ends_with(" (deleted)");
  if (!deleted)
    if (auto info = readAt(AT_FDCWD, file.path.c_str(), &file.id)) return info;
  if (file.end > file.start) {
    char range[64];
    std::snprintf(range, sizeof range, "map_files/%llx-%llx", static_cast<unsigned long long>(file.start),
                  static_cast<unsigned long long>(file.end));
    if (auto info = readAt(procDir, range, &file.id)) return info;
  }
  // The executable is open to its own user as well. Its identity is not
  // compared: on a layered file system (overlayfs) the kernel names a
  // mapping by the file below, and exe by the file above.
  if (isExecutable)
    if (auto info = readAt(procDir, "exe", nullptr)) return info;
  // Without the mapping, a path that is not marked deleted is read as it
  // stands: on a layered file system its device and inode differ from the
  // mapping's although it names the same file.
  if (!deleted)
    if (auto info = readAt(AT_FDCWD, file.path.c_str(), nullptr)) return info;
  return invalidInfo();
}

void clearElfCache() {
  std::lock_guard lock(cacheMutex);
  cache().clear();
}

std::uint64_t elfParseCount() {
  std::lock_guard lock(cacheMutex);
  return parses;
}

}  // namespace hostreading
