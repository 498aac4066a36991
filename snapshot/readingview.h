#pragma once
// ReadingView: a bounds-checked view of one reading in the layout of
// platform/os/sysstate.h. A reading may come from anywhere, so nothing in it
// is trusted: every record, array and text is checked to lie wholly inside the
// buffer before any of it is read, and a chain ends at the first record that
// fails the check or that the chain has already visited. Nothing is ever read
// outside the buffer and no walk can go on for ever.
//
// The view does not own the bytes; they must outlive it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/istring.h"
#include "platform/base/types.h"

class ReadingView {
public:
  // `flatBase` is the flat address of the buffer's first byte, as the writer
  // of the reading used it in every pointer.
  ReadingView(const unsigned char* data, std::size_t size, ULONG flatBase);

  std::size_t size() const { return size_; }

  // The offset that a pointer field designates, or nothing for a null pointer
  // or one whose target does not lie inside the buffer.
  std::optional<ULONG> target(ULONG pointer) const;
  // Whether `length` bytes from `offset` lie wholly inside the buffer.
  bool contains(std::uint64_t offset, std::uint64_t length) const;

  // Unchecked little-endian reads; callers check with contains() first.
  UCHAR u8(ULONG offset) const { return data_[offset]; }
  USHORT u16(ULONG offset) const;
  ULONG u32(ULONG offset) const;

  // The zero-terminated text at `offset`. A text whose terminator is not in
  // the buffer is taken up to the buffer's end: a reading cut short still
  // shows what it holds of the name, and nothing beyond the buffer is read.
  // An offset at or beyond the end gives the empty text.
  IString text(std::uint64_t offset) const;
  // `count` 16-bit values from the array that `pointer` designates, or
  // nothing when the pointer is null or the array does not lie wholly inside
  // the buffer. A count of 0 gives an empty array whatever the pointer.
  std::optional<std::vector<USHORT>> u16Array(ULONG pointer, ULONG count) const;

  // The records of the reading, each as its offset in the buffer. A section
  // whose pointer in the pointer record is null, or lies outside the buffer,
  // is empty.
  std::optional<ULONG> globalRecord() const;
  std::optional<ULONG> sem16Header() const;
  // The process records in chain order, without the record that ends the
  // chain. Each listed record and its thread records lie inside the buffer.
  std::vector<ULONG> processes() const;
  // The module records in chain order; each with its inline import handles
  // lies inside the buffer.
  std::vector<ULONG> modules() const;
  // The 16-bit semaphore records in chain order, the first directly after the
  // header; empty without a header. Each fixed part lies inside the buffer.
  std::vector<ULONG> sem16Records() const;
  // The shared-memory records in chain order; each fixed part lies inside.
  std::vector<ULONG> sharedMemRecords() const;

private:
  std::optional<ULONG> pointerRecordField(ULONG field) const;
  // Follows the `next` pointers (at offset 0 of each record) from `first`,
  // listing records whose first `fixedSize` bytes lie in the buffer; `extra`
  // gives a record's further bytes that must lie in the buffer too.
  template <typename Extra>
  std::vector<ULONG> linkedChain(std::optional<ULONG> first, ULONG fixedSize, Extra extra) const;

  const unsigned char* data_;
  std::size_t size_;
  ULONG flatBase_;
};
