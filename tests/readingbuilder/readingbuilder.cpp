/*
 * Lays out a reading in one growing byte buffer and hands it to the code under test in place of
 * the host's. The builder's setters only collect descriptions; build() then appends the records
 * section by section and links them by writing pointer values into fields already laid out.
 * Positions are kept as offsets, since the buffer moves as it grows, and pointerTo() turns an
 * offset into the address a reader expects. Space starts out as zeros, so a field or pointer that
 * build() leaves alone reads as zero or null. InstalledReading registers a source, such as one
 * made by copySource(), and clears it when destroyed.
 */
#include "tests/readingbuilder/readingbuilder.h"

#include <cstring>
#include <utility>

#include "platform/os/sysstate.h"

using namespace sysstate;

namespace readingbuilder {

// Records keep the order of these calls, and build() links each chain in that order.
ReadingBuilder& ReadingBuilder::process(Process p) { processes_.push_back(std::move(p)); return *this; }
ReadingBuilder& ReadingBuilder::module(Module m) { modules_.push_back(std::move(m)); return *this; }
ReadingBuilder& ReadingBuilder::semaphore(Semaphore s) { semaphores_.push_back(std::move(s)); return *this; }
ReadingBuilder& ReadingBuilder::sharedMem(SharedMem s) { sharedMem_.push_back(std::move(s)); return *this; }
// Held as an optional, so an index of 0 given here still differs from none given and makes the
// header appear.
ReadingBuilder& ReadingBuilder::sem16Index(ULONG index) { sem16Index_ = index; return *this; }
ReadingBuilder& ReadingBuilder::global(Global g) { global_ = g; return *this; }
// Wins over global(): build() tests this flag first and then ignores any counts given.
ReadingBuilder& ReadingBuilder::noGlobal() { noGlobal_ = true; return *this; }
ReadingBuilder& ReadingBuilder::nullProcesses() { nullProcesses_ = true; return *this; }

// Low byte first: 0x1234 is stored as 0x34, 0x12. at() throws std::out_of_range when the field
// does not lie inside the vector, so a wrong offset fails the test instead of writing past the
// end.
void poke16(std::vector<unsigned char>& bytes, ULONG offset, USHORT value) {
  bytes.at(offset) = static_cast<unsigned char>(value);
  bytes.at(offset + 1) = static_cast<unsigned char>(value >> 8);
}

void poke32(std::vector<unsigned char>& bytes, ULONG offset, ULONG value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<unsigned char>(value >> (8 * i));
}

ULONG pointerTo(ULONG offset) { return sysStateFlatAddress(nullptr) + offset; }

namespace {
// Appends zeroed records to a growing buffer and fills their fields.
class Writer {
public:
  // Returns the offset of the new zeroed space. Growing may move the bytes, so callers keep this
  // offset and never a pointer into the buffer.
  ULONG reserve(std::size_t length) {
    ULONG at = static_cast<ULONG>(bytes.size());
    bytes.resize(bytes.size() + length, 0);
    return at;
  }
  void text(const std::string& s) {
    // The extra byte stays zero and ends the text; "one" takes 4 bytes.
    ULONG at = reserve(s.size() + 1);
    std::memcpy(bytes.data() + at, s.data(), s.size());
  }
  void u8(ULONG at, UCHAR v) { bytes[at] = v; }
  void u16(ULONG at, USHORT v) { poke16(bytes, at, v); }
  void u32(ULONG at, ULONG v) { poke32(bytes, at, v); }
  void ptr(ULONG at, ULONG targetOffset) { u32(at, pointerTo(targetOffset)); }
  ULONG here() const { return static_cast<ULONG>(bytes.size()); }

  std::vector<unsigned char> bytes;
};
}  // namespace

std::vector<unsigned char> ReadingBuilder::build() const {
  Layout layout;
  return build(layout);
}

std::vector<unsigned char> ReadingBuilder::build(Layout& layout) const {
  // A layout used for an earlier build would otherwise keep its old offsets, as the lists below
  // are only appended to.
  layout = Layout{};
  Writer w;
  // The pointer record has to come first, at offset 0, because the kPtr fields are written as
  // plain offsets from the start of the buffer.
  w.reserve(kPointerRecordSize);

  if (!noGlobal_) {
    Global g{};
    // Given counts are taken as they are, even when they disagree with the records described.
    if (global_) {
      g = *global_;
    } else {
      for (const Process& p : processes_) g.threadCount += static_cast<ULONG>(p.threads.size());
      g.processCount = static_cast<ULONG>(processes_.size());
      g.moduleCount = static_cast<ULONG>(modules_.size());
    }
    layout.globalRecord = w.reserve(kGlobalRecordSize);
    w.u32(layout.globalRecord + kGlobThreadCount, g.threadCount);
    w.u32(layout.globalRecord + kGlobProcessCount, g.processCount);
    w.u32(layout.globalRecord + kGlobModuleCount, g.moduleCount);
    w.ptr(kPtrGlobalRecord, layout.globalRecord);
  }

  // Process records with their threads; the handle arrays come after the end
  // record, since the chain steps from each thread array to the next record.
  for (const Process& p : processes_) {
    ULONG at = w.reserve(kProcRecordSize);
    layout.processes.push_back(at);
    w.u32(at + kProcRecordType, p.recordType);
    w.u16(at + kProcPid, p.pid);
    w.u16(at + kProcPpid, p.ppid);
    w.u32(at + kProcType, p.type);
    w.u32(at + kProcState, p.state);
    w.u32(at + kProcSessionId, p.sessionId);
    w.u16(at + kProcModuleHandle, p.module);
    w.u16(at + kProcThreadCount, static_cast<USHORT>(p.threads.size()));
    w.u16(at + kProcSem16Count, static_cast<USHORT>(p.sem16.size()));
    w.u16(at + kProcLibraryCount, static_cast<USHORT>(p.libraries.size()));
    w.u16(at + kProcSharedMemCount, static_cast<USHORT>(p.sharedMem.size()));
    // Set even for a process without threads. It then points at whatever is laid out next, the
    // following process record or the end record, which is how the chain continues. It must be
    // taken before the first thread is reserved.
    w.ptr(at + kProcThreads, w.here());
    for (const Thread& t : p.threads) {
      ULONG th = w.reserve(kThreadRecordSize);
      w.u16(th + kThreadTid, t.tid);
      w.u16(th + kThreadSlot, t.slot);
      w.u32(th + kThreadSleepId, t.sleepId);
      w.u32(th + kThreadPriority, t.priority);
      w.u32(th + kThreadSystemTime, t.systemTime);
      w.u32(th + kThreadUserTime, t.userTime);
      w.u8(th + kThreadState, t.state);
    }
  }
  if (!nullProcesses_) {
    layout.endRecord = w.reserve(kEndRecordSize);
    w.u32(layout.endRecord + kProcRecordType, kEndOfProcesses);
    // Without processes the chain starts at its end record, which differs from the null pointer
    // that nullProcesses() leaves.
    w.ptr(kPtrFirstProcess, layout.processes.empty() ? layout.endRecord : layout.processes.front());
  }
  for (std::size_t i = 0; i < processes_.size(); ++i) {
    const Process& p = processes_[i];
    auto array = [&](ULONG field, const std::vector<USHORT>& values) {
      // An empty list takes no space and leaves its pointer null.
      if (values.empty()) return;
      ULONG at = w.reserve(2 * values.size());
      for (std::size_t k = 0; k < values.size(); ++k) w.u16(at + 2 * static_cast<ULONG>(k), values[k]);
      w.ptr(layout.processes[i] + field, at);
    };
    array(kProcSem16Handles, p.sem16);
    array(kProcLibraryHandles, p.libraries);
    array(kProcSharedMemHandles, p.sharedMem);
  }

  // Offset 0 belongs to the pointer record, so here it can mean that no record came before.
  ULONG previous = 0;
  for (const Module& m : modules_) {
    // The import handles sit inside the record, after its fixed part: two imports add 4 bytes, and
    // the name starts right behind them.
    ULONG at = w.reserve(kModImportHandles + 2 * m.imports.size());
    layout.modules.push_back(at);
    w.u16(at + kModHandle, m.handle);
    w.u16(at + kModType, m.type);
    w.u32(at + kModImportCount, static_cast<ULONG>(m.imports.size()));
    w.u32(at + kModObjectCount, m.objectCount);
    for (std::size_t k = 0; k < m.imports.size(); ++k) w.u16(at + kModImportHandles + 2 * static_cast<ULONG>(k), m.imports[k]);
    w.ptr(at + kModName, w.here());
    w.text(m.name);
    // The first module is linked from the pointer record, each later one from the module before
    // it.
    w.ptr(previous ? previous + kModNext : kPtrFirstModule, at);
    previous = at;
  }

  if (sem16Index_ || !semaphores_.empty()) {
    std::vector<Semaphore> records = semaphores_;
    // The header is followed directly by a record, so asking for the header alone still needs one.
    if (records.empty()) records.push_back(Semaphore{});
    layout.sem16Header = w.reserve(kSem16HeaderSize);
    w.u32(layout.sem16Header + kSem16HeaderIndex, sem16Index_ ? *sem16Index_ : records.front().index);
    w.ptr(kPtrSem16Header, layout.sem16Header);
    previous = 0;
    for (const Semaphore& s : records) {
      // Only the part before the name is reserved; text() appends the name directly behind it, so
      // nothing may be reserved in between.
      ULONG at = w.reserve(kSemName);
      layout.semaphores.push_back(at);
      w.u16(at + kSemRefCount, s.refCount);
      w.u8(at + kSemFlags, s.flags);
      w.u8(at + kSemProcCount, s.procCount);
      w.u16(at + kSemIndex, s.index);
      w.text(s.name);
      // The first record has no pointer to it: it is found by its place right after the header.
      if (previous) w.ptr(previous + kSemNext, at);
      previous = at;
    }
  }

  previous = 0;
  for (const SharedMem& s : sharedMem_) {
    ULONG at = w.reserve(kShmName);
    layout.sharedMem.push_back(at);
    w.u16(at + kShmHandle, s.handle);
    w.u16(at + kShmSelector, s.selector);
    w.u16(at + kShmRefCount, s.refCount);
    w.text(s.name);
    w.ptr(previous ? previous + kShmNext : kPtrFirstSharedMem, at);
    previous = at;
  }

  layout.size = w.here();
  // The bytes are a member of a local object, so without the move they would be copied.
  return std::move(w.bytes);
}

InstalledReading::Source copySource(std::vector<unsigned char> bytes) {
  // std::function copies what it holds, so the bytes are shared among the copies of the source.
  auto shared = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
  return [shared](void* buffer, ULONG size) -> APIRET {
    // Tested before anything is written. A buffer of exactly the reading's size is accepted, and
    // the memset below then clears 0 bytes.
    if (shared->size() > size) return ERROR_BUFFER_OVERFLOW;
    auto* out = static_cast<unsigned char*>(buffer);
    if (!shared->empty()) std::memcpy(out, shared->data(), shared->size());
    std::memset(out + shared->size(), 0, size - shared->size());
    return NO_ERROR;
  };
}

InstalledReading::InstalledReading(std::vector<unsigned char> bytes) : InstalledReading(copySource(std::move(bytes))) {}

// The list of sizes is shared with the installed source, which therefore holds no pointer to this
// object. The size is noted before the source runs, so calls that fail are counted too.
InstalledReading::InstalledReading(Source source) : sizes_(std::make_shared<std::vector<ULONG>>()) {
  setSysStateSource([sizes = sizes_, source = std::move(source)](void* buffer, ULONG size) {
    sizes->push_back(size);
    return source(buffer, size);
  });
}

// Clears the source rather than putting back one installed earlier, so lifetimes must not overlap.
InstalledReading::~InstalledReading() { setSysStateSource({}); }

}  // namespace readingbuilder
