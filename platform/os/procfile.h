#pragma once
// Bounded reads of the small text files that the host reading is made of.
// Nothing here follows a symbolic link in the last part of a name or blocks
// on a special file, and no read goes beyond the cap it is given.

#include <cerrno>
#include <cstddef>
#include <string>

#include "platform/base/filedescriptor.h"

namespace hostreading {


// Opens the directory `name` below `dirfd` (or the absolute or working-folder
// relative `name` when dirfd is AT_FDCWD) without following a symbolic link.
// Sets errno and returns an invalid object on failure.
FileDescriptor openDirAt(int dirfd, const char* name);

// Reads at most `cap` bytes of the regular file `name` below `dirfd` into
// `out`. Returns 0, or the errno of the failure (ENOENT, ESRCH when the
// process is gone, EACCES for another user's file, ELOOP for a link, ...).
// A longer file is cut at `cap` bytes; `truncated` then becomes true.
int readFileAt(int dirfd, const char* name, std::string& out, std::size_t cap, bool* truncated = nullptr);

// The target of the symbolic link `name` below `dirfd`, at most PATH_MAX
// bytes. Returns 0 or the errno of the failure.
int readLinkAt(int dirfd, const char* name, std::string& out);

// Whether an errno says that the thing read no longer exists (a process or
// thread that has ended).
inline bool isGone(int err) { return err == ENOENT || err == ESRCH; }

}  // namespace hostreading
