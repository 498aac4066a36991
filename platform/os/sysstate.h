#pragma once
// The system state reading: DosQuerySysState and the layout of the records it
// lays out in the caller's buffer.
//
// All records lie in the buffer. A pointer field is 32 bits wide and holds the
// flat address of its target: sysStateFlatAddress(buffer) plus the target's
// offset in the buffer; 0 means no target. Integers are unsigned and
// little-endian. Texts are zero-terminated single-byte strings.
//
// A reading may come from anywhere (a test, a file), so readers never trust
// it: every record, array and text is checked to lie wholly inside the buffer
// before it is read.

#include <cstddef>
#include <functional>

#include "platform/base/types.h"

namespace sysstate {

// Request mask of a full reading: processes, semaphores, shared memory,
// modules and the global record.
constexpr ULONG kFullMask = 0x1F;

// Pointer record, at offset 0 of the buffer. Only the first six words are
// read; the record occupies eight.
constexpr ULONG kPtrGlobalRecord = 0x00;
constexpr ULONG kPtrFirstProcess = 0x04;
constexpr ULONG kPtrSem16Header = 0x08;
constexpr ULONG kPtrFirstSharedMem = 0x10;
constexpr ULONG kPtrFirstModule = 0x14;
constexpr ULONG kPointerRecordSize = 0x20;

// Global record.
constexpr ULONG kGlobThreadCount = 0x00;
constexpr ULONG kGlobProcessCount = 0x04;
constexpr ULONG kGlobModuleCount = 0x08;
constexpr ULONG kGlobalRecordSize = 0x0C;

// Process record. The chain has no next pointer: the next record begins at
// threads + kThreadRecordSize * threadCount. A recordType of 3 ends it.
constexpr ULONG kEndOfProcesses = 3;
constexpr ULONG kProcRecordType = 0x00;  // 32 bits
constexpr ULONG kProcThreads = 0x04;     // pointer
constexpr ULONG kProcPid = 0x08;         // 16 bits
constexpr ULONG kProcPpid = 0x0A;        // 16 bits
constexpr ULONG kProcType = 0x0C;        // 32 bits
constexpr ULONG kProcState = 0x10;       // 32 bits
constexpr ULONG kProcSessionId = 0x14;   // 32 bits
constexpr ULONG kProcModuleHandle = 0x18;  // 16 bits
constexpr ULONG kProcThreadCount = 0x1A;   // 16 bits
constexpr ULONG kProcSem16Count = 0x24;    // 16 bits
constexpr ULONG kProcLibraryCount = 0x26;  // 16 bits
constexpr ULONG kProcSharedMemCount = 0x28;  // 16 bits
constexpr ULONG kProcSem16Handles = 0x2C;    // pointer to 16-bit values
constexpr ULONG kProcLibraryHandles = 0x30;  // pointer to 16-bit values
constexpr ULONG kProcSharedMemHandles = 0x34;  // pointer to 16-bit values
constexpr ULONG kProcRecordSize = 0x38;
// The record that ends the chain needs only its type word.
constexpr ULONG kEndRecordSize = 0x04;

// Thread record, kThreadRecordSize bytes each, one after another.
constexpr ULONG kThreadTid = 0x04;        // 16 bits
constexpr ULONG kThreadSlot = 0x06;       // 16 bits
constexpr ULONG kThreadSleepId = 0x08;    // 32 bits
constexpr ULONG kThreadPriority = 0x0C;   // 32 bits
constexpr ULONG kThreadSystemTime = 0x10; // 32 bits
constexpr ULONG kThreadUserTime = 0x14;   // 32 bits
constexpr ULONG kThreadState = 0x18;      // 8 bits
constexpr ULONG kThreadRecordSize = 28;

// Module record, chained by next until 0; importCount 16-bit handles follow
// the fixed part inline.
constexpr ULONG kModNext = 0x00;         // pointer
constexpr ULONG kModHandle = 0x04;       // 16 bits
constexpr ULONG kModType = 0x06;         // 16 bits
constexpr ULONG kModImportCount = 0x08;  // 32 bits
constexpr ULONG kModObjectCount = 0x0C;  // 32 bits
constexpr ULONG kModName = 0x14;         // pointer to text
constexpr ULONG kModImportHandles = 0x18;  // importCount x 16 bits, inline

// 16-bit semaphore header; the first record follows it directly.
constexpr ULONG kSem16HeaderIndex = 0x0C;  // 32 bits
constexpr ULONG kSem16HeaderSize = 0x10;

// 16-bit semaphore record, chained by next until 0.
constexpr ULONG kSemNext = 0x00;       // pointer
constexpr ULONG kSemRefCount = 0x04;   // 16 bits
constexpr ULONG kSemFlags = 0x06;      // 8 bits
constexpr ULONG kSemProcCount = 0x07;  // 8 bits
constexpr ULONG kSemIndex = 0x0C;      // 16 bits
constexpr ULONG kSemName = 0x0E;       // text, inline

// Shared-memory record, chained by next until 0.
constexpr ULONG kShmNext = 0x00;      // pointer
constexpr ULONG kShmHandle = 0x04;    // 16 bits
constexpr ULONG kShmSelector = 0x06;  // 16 bits
constexpr ULONG kShmRefCount = 0x08;  // 16 bits
constexpr ULONG kShmName = 0x0A;      // text, inline

}  // namespace sysstate

// The flat address at which a buffer's offset 0 stands in the pointers of a
// reading. Writers and readers of readings both take it from here. It does not
// depend on where the buffer lies in memory, so a reading laid out in one
// buffer reads the same when copied into another.
ULONG sysStateFlatAddress(const void* buffer);

// Fills `buffer` with one reading of this host's state in the layout above.
// Returns 0 on success, ERROR_INVALID_PARAMETER (87) for a mask, level or pid
// it does not support or a null buffer, and ERROR_BUFFER_OVERFLOW (111) when
// the reading does not fit `size` bytes (the buffer's contents are then not
// to be relied on).
APIRET DosQuerySysState(ULONG mask, ULONG level, ULONG pid, ULONG reserved, void* buffer, ULONG size);

// For tests: replaces the host reading by `source`, which fills the buffer and
// returns the return code that DosQuerySysState then returns. An empty
// function restores the host reading.
void setSysStateSource(std::function<APIRET(void* buffer, ULONG size)> source);
