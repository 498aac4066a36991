#pragma once
// ReadingBuilder: lays out a system state reading, in the layout of
// platform/os/sysstate.h, from a short description, so that a test states the
// reading it needs in a few lines. InstalledReading installs a reading (or any
// source of readings) in place of the host reading for as long as it lives.
//
//   ReadingBuilder b;
//   b.process({.pid = 5, .ppid = 1, .module = 2, .threads = {{.tid = 1}}});
//   b.module({.handle = 2, .name = "/bin/x", .imports = {3}});
//   b.module({.handle = 3, .name = "/lib/libc.so.6"});
//   InstalledReading reading(b.build());   // or: auto reading = installReading(b.build());
//   SysStateSnapshot snapshot;  // reads the reading above
//
// The description structs are aggregates with defaults: name only the fields
// that matter, in the order in which they are declared below (the rule of
// designated initializers).
//
// Sections: the process chain always ends with a record of type 3 (an empty
// chain is that record alone) unless nullProcesses() is called. Without any
// semaphore record and without sem16Index() the semaphore header pointer is
// null; without shared-memory or module records those pointers are null. The
// global record holds the counts of the described records unless global()
// gives other counts or noGlobal() leaves it out.
//
// Where things stand in the buffer: the pointer record at 0, the global
// record, the process records each followed directly by its thread records,
// the end record, then the processes' handle arrays, the module records (each
// followed by its name), the semaphore header with its records, and the
// shared-memory records. build(layout) tells the offsets, so a test can spoil
// a field with poke16()/poke32().

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/types.h"

namespace readingbuilder {

struct Thread {
  USHORT tid = 1;
  USHORT slot = 1;
  ULONG sleepId = 0;
  ULONG priority = 0;
  ULONG systemTime = 0;
  ULONG userTime = 0;
  UCHAR state = 0;
};

struct Process {
  USHORT pid = 0;
  USHORT ppid = 0;
  USHORT module = 0;  // moduleHandle
  std::vector<Thread> threads;
  std::vector<USHORT> sem16;      // sem16Handles
  std::vector<USHORT> libraries;  // libraryHandles
  std::vector<USHORT> sharedMem;  // sharedMemHandles
  ULONG type = 0;
  ULONG state = 0;
  ULONG sessionId = 0;
  ULONG recordType = 1;  // 3 would end the chain here
};

struct Module {
  USHORT handle = 0;
  std::string name;
  std::vector<USHORT> imports;
  USHORT type = 1;
  ULONG objectCount = 0;
};

struct Semaphore {
  USHORT refCount = 0;
  UCHAR flags = 0;
  UCHAR procCount = 0;
  USHORT index = 0;
  std::string name;
};

struct SharedMem {
  USHORT handle = 0;
  USHORT selector = 0;
  USHORT refCount = 0;
  std::string name;
};

struct Global {
  ULONG threadCount = 0;
  ULONG processCount = 0;
  ULONG moduleCount = 0;
};

// Offsets in the buffer of what build() laid out.
struct Layout {
  ULONG globalRecord = 0;
  std::vector<ULONG> processes;  // process records, in chain order
  ULONG endRecord = 0;           // the record of type 3 (0 with nullProcesses())
  std::vector<ULONG> modules;
  ULONG sem16Header = 0;
  std::vector<ULONG> semaphores;
  std::vector<ULONG> sharedMem;
  ULONG size = 0;
};

class ReadingBuilder {
public:
  ReadingBuilder& process(Process p);
  ReadingBuilder& module(Module m);
  ReadingBuilder& semaphore(Semaphore s);
  ReadingBuilder& sharedMem(SharedMem s);
  // The header's sem16Index; it also makes the header appear without records
  // (one record of zeros and an empty name then follows it).
  ReadingBuilder& sem16Index(ULONG index);
  ReadingBuilder& global(Global g);
  ReadingBuilder& noGlobal();
  ReadingBuilder& nullProcesses();

  std::vector<unsigned char> build() const;
  std::vector<unsigned char> build(Layout& layout) const;

private:
  std::vector<Process> processes_;
  std::vector<Module> modules_;
  std::vector<Semaphore> semaphores_;
  std::vector<SharedMem> sharedMem_;
  std::optional<ULONG> sem16Index_;
  std::optional<Global> global_;
  bool noGlobal_ = false;
  bool nullProcesses_ = false;
};

// Little-endian writes into a built reading, and the pointer value of an
// offset, for tests that spoil a reading on purpose.
void poke16(std::vector<unsigned char>& bytes, ULONG offset, USHORT value);
void poke32(std::vector<unsigned char>& bytes, ULONG offset, ULONG value);
ULONG pointerTo(ULONG offset);

// Installs a source of readings for its lifetime and restores the host
// reading when it ends. Only one may live at a time.
class InstalledReading {
public:
  using Source = std::function<APIRET(void* buffer, ULONG size)>;

  // Hands out copies of `bytes`: the reading is copied to the start of the
  // buffer and the rest of the buffer is zeroed; a buffer smaller than the
  // reading gets ERROR_BUFFER_OVERFLOW (111) and is left as it is.
  explicit InstalledReading(std::vector<unsigned char> bytes);
  // Any source, e.g. one that fails with a chosen return code.
  explicit InstalledReading(Source source);
  ~InstalledReading();
  InstalledReading(const InstalledReading&) = delete;
  InstalledReading& operator=(const InstalledReading&) = delete;

  // The buffer size of every call made to the source so far, in order.
  const std::vector<ULONG>& sizesAsked() const { return *sizes_; }

private:
  std::shared_ptr<std::vector<ULONG>> sizes_;
};

// The same as InstalledReading(bytes); keep the result alive while reading.
[[nodiscard]] inline InstalledReading installReading(std::vector<unsigned char> bytes) {
  return InstalledReading(std::move(bytes));
}

// A source that copies `bytes` as InstalledReading(bytes) does.
InstalledReading::Source copySource(std::vector<unsigned char> bytes);

}  // namespace readingbuilder

using readingbuilder::InstalledReading;
using readingbuilder::installReading;
using readingbuilder::ReadingBuilder;
