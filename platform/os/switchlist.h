#pragma once
// The task list: WinQuerySwitchList and WinSwitchToProgram on this host's X11
// windows. Every program window of a local process is one entry; its switch
// handle is its window id. The program windows are those of the window
// manager's client list, else the windows that a manager without one framed
// (ICCCM's WM_STATE), else the root's mapped children; a window's process is
// the one it names in _NET_WM_PID, else the local client that made it, as the
// X server tells through its X-Resource extension.

#include <cstddef>

#include "platform/base/types.h"

// The published layout of the switch-list block that WinQuerySwitchList
// fills: a 4-byte entry count, then that many 100-byte entries. All fields
// are 32-bit little-endian; the title is a zero-terminated text.
constexpr ULONG kSwBlockCount = 0;    // number of entries that follow
constexpr ULONG kSwBlockEntries = 4;  // offset of the first entry
constexpr ULONG kSwEntrySize = 100;

// Offsets within one entry.
constexpr ULONG kSwEntryHswitch = 0;
constexpr ULONG kSwEntryHwnd = 4;
constexpr ULONG kSwEntryHwndIcon = 8;
constexpr ULONG kSwEntryHprog = 12;
constexpr ULONG kSwEntryIdProcess = 16;
constexpr ULONG kSwEntryIdSession = 20;
constexpr ULONG kSwEntryVisibility = 24;
constexpr ULONG kSwEntryJump = 28;
constexpr ULONG kSwEntryTitle = 32;
constexpr ULONG kSwTitleSize = 64;  // with its terminating zero
constexpr ULONG kSwEntryProgType = 96;

// Values of uchVisibility, fbJump and bProgType.
constexpr ULONG SWL_INVISIBLE = 0x01;
constexpr ULONG SWL_VISIBLE = 0x04;
constexpr ULONG SWL_JUMPABLE = 0x02;
constexpr ULONG PROG_PM = 3;

// The same layout as plain structures, for a reader that copies an entry out
// of the block (the block itself need not be aligned).
struct SWCNTRL {
  ULONG hwnd;
  ULONG hwndIcon;
  ULONG hprog;
  ULONG idProcess;
  ULONG idSession;
  ULONG uchVisibility;
  ULONG fbJump;
  char szSwtitle[kSwTitleSize];
  ULONG bProgType;
};

struct SWENTRY {
  ULONG hswitch;
  SWCNTRL swctl;
};

struct SWBLOCK {
  ULONG cswentry;
  SWENTRY aswentry[1];
};

static_assert(sizeof(SWENTRY) == kSwEntrySize);
static_assert(offsetof(SWENTRY, swctl) + offsetof(SWCNTRL, idProcess) == kSwEntryIdProcess);
static_assert(offsetof(SWENTRY, swctl) + offsetof(SWCNTRL, idSession) == kSwEntryIdSession);
static_assert(offsetof(SWENTRY, swctl) + offsetof(SWCNTRL, szSwtitle) == kSwEntryTitle);
static_assert(offsetof(SWENTRY, swctl) + offsetof(SWCNTRL, bProgType) == kSwEntryProgType);
static_assert(offsetof(SWBLOCK, aswentry) == kSwBlockEntries);

// With a null buffer: returns the number of entries of the task list. With a
// buffer: fills a switch-list block of at most `size` bytes (as many whole
// entries as fit, the count first; never a byte beyond `size`) and returns
// the number of entries filled. The anchor block is not used. Without a
// display the task list has no entries.
ULONG WinQuerySwitchList(ULONG anchor, void* buffer, ULONG size);

// Brings the program of task-list entry `hswitch` to the foreground: asks an
// EWMH window manager to show the window's desktop and to activate the
// window, stamped with the time of the user's last input; without one it maps
// an iconic window again, raises the window (or the frame that holds it) and
// gives it the input focus. Returns 0 when the request was made; a
// non-zero code, doing nothing, when `hswitch` is not an entry of the current
// task list.
ULONG WinSwitchToProgram(ULONG hswitch);
