#include "snapshot/readingview.h"

#include <cstring>
#include <unordered_set>

#include "platform/os/sysstate.h"

using namespace sysstate;

ReadingView::ReadingView(const unsigned char* data, std::size_t size, ULONG flatBase)
    : data_(data), size_(data ? size : 0), flatBase_(flatBase) {}

bool ReadingView::contains(std::uint64_t offset, std::uint64_t length) const {
  return offset <= size_ && length <= size_ - offset;
}

std::optional<ULONG> ReadingView::target(ULONG pointer) const {
  if (pointer == 0 || pointer < flatBase_) return std::nullopt;
  ULONG offset = pointer - flatBase_;
  if (offset >= size_) return std::nullopt;
  return offset;
}

USHORT ReadingView::u16(ULONG offset) const {
  return static_cast<USHORT>(data_[offset] | (data_[offset + 1] << 8));
}

ULONG ReadingView::u32(ULONG offset) const {
  return static_cast<ULONG>(data_[offset]) | (static_cast<ULONG>(data_[offset + 1]) << 8) |
         (static_cast<ULONG>(data_[offset + 2]) << 16) | (static_cast<ULONG>(data_[offset + 3]) << 24);
}

IString ReadingView::text(std::uint64_t offset) const {
  if (offset >= size_) return IString();
  const char* start = reinterpret_cast<const char*>(data_ + offset);
  std::size_t room = size_ - offset;
  const void* end = std::memchr(start, '\0', room);
  std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - start) : room;
  return IString(start, length);
}

std::optional<std::vector<USHORT>> ReadingView::u16Array(ULONG pointer, ULONG count) const {
  if (count == 0) return std::vector<USHORT>();
  auto offset = target(pointer);
  if (!offset || !contains(*offset, 2ull * count)) return std::nullopt;
  std::vector<USHORT> values;
  values.reserve(count);
  for (ULONG i = 0; i < count; ++i) values.push_back(u16(*offset + 2 * i));
  return values;
}

std::optional<ULONG> ReadingView::pointerRecordField(ULONG field) const {
  if (!contains(field, 4)) return std::nullopt;
  return target(u32(field));
}

std::optional<ULONG> ReadingView::globalRecord() const {
  auto offset = pointerRecordField(kPtrGlobalRecord);
  if (!offset || !contains(*offset, kGlobalRecordSize)) return std::nullopt;
  return offset;
}

std::optional<ULONG> ReadingView::sem16Header() const {
  auto offset = pointerRecordField(kPtrSem16Header);
  if (!offset || !contains(*offset, kSem16HeaderSize)) return std::nullopt;
  return offset;
}

std::vector<ULONG> ReadingView::processes() const {
  std::vector<ULONG> records;
  std::unordered_set<ULONG> visited;
  std::optional<ULONG> current = pointerRecordField(kPtrFirstProcess);
  while (current) {
    ULONG offset = *current;
    // The type is read before anything else of the record: the record that
    // ends the chain may be no longer than its type word.
    if (!contains(offset, kEndRecordSize) || u32(offset + kProcRecordType) == kEndOfProcesses) break;
    if (!contains(offset, kProcRecordSize) || !visited.insert(offset).second) break;
    ULONG threadCount = u16(offset + kProcThreadCount);
    // The next record follows the thread records directly, so a thread array
    // that does not lie in the buffer leaves no next record to go on to.
    ULONG threadsPointer = u32(offset + kProcThreads);
    auto threads = target(threadsPointer);
    std::uint64_t threadBytes = std::uint64_t{kThreadRecordSize} * threadCount;
    if (threadCount != 0 && (!threads || !contains(*threads, threadBytes))) break;
    records.push_back(offset);
    // The next record's address; it need not be inside the buffer, the next
    // round checks it (a wrap beyond 32 bits is no address in the buffer).
    std::uint64_t next = std::uint64_t{threadsPointer} + threadBytes;
    current = next > 0xFFFFFFFFull ? std::nullopt : target(static_cast<ULONG>(next));
  }
  return records;
}

template <typename Extra>
std::vector<ULONG> ReadingView::linkedChain(std::optional<ULONG> first, ULONG fixedSize, Extra extra) const {
  std::vector<ULONG> records;
  std::unordered_set<ULONG> visited;
  for (std::optional<ULONG> current = first; current;) {
    ULONG offset = *current;
    if (!contains(offset, fixedSize) || !contains(offset, std::uint64_t{fixedSize} + extra(offset))) break;
    if (!visited.insert(offset).second) break;  // the chain comes back on itself
    records.push_back(offset);
    current = target(u32(offset));  // `next` is the first word of every linked record
  }
  return records;
}

std::vector<ULONG> ReadingView::modules() const {
  // The import handles stand inline after the fixed part of the record.
  return linkedChain(pointerRecordField(kPtrFirstModule), kModImportHandles,
                     [this](ULONG offset) { return 2ull * u32(offset + kModImportCount); });
}

std::vector<ULONG> ReadingView::sem16Records() const {
  auto header = sem16Header();
  if (!header) return {};
  // The name is inline and is bounded by the buffer on its own (text()).
  std::optional<ULONG> first;
  if (std::uint64_t{*header} + kSem16HeaderSize < size_) first = *header + kSem16HeaderSize;
  return linkedChain(first, kSemName, [](ULONG) { return 0ull; });
}

std::vector<ULONG> ReadingView::sharedMemRecords() const {
  return linkedChain(pointerRecordField(kPtrFirstSharedMem), kShmName, [](ULONG) { return 0ull; });
}
