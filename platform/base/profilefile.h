#pragma once
// The file of a profile on disk, reached only in ways that are safe in a
// directory that other users can write to.
//
// - A symbolic link is followed only when the running user owns it (the rule
//   that the kernel's protected_symlinks applies in sticky directories); a
//   link of another user refuses the file, also when it dangles. A link of
//   the user's own to a file that does not exist yet has the file made where
//   it points. Links are judged for the file's own name, not for the
//   directories on the way to it.
// - Only a regular file of at most kMaxProfileSize bytes is a profile. It is
//   opened without blocking and checked before it is read, so that a FIFO, a
//   device or a directory is refused at once.
// - A write holds an advisory lock on the file while it reads the file
//   afresh, makes the new text and renames it into place, so that writers
//   in several processes take turns and each sees what the others wrote.
//   The new text goes to a temporary file in the file's own directory, which
//   is flushed to disk and renamed over the file; the directory is flushed
//   after. A file without write permission for the running user is not
//   replaced, for root neither: the permission bits of the class that the
//   user falls in (owner, group, others) decide.
//
// Every refusal and failure raises an IException whose text names the file.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/istring.h"

inline constexpr std::size_t kMaxProfileSize = 1024 * 1024;

// The file's text as it stands; nullopt when there is no file yet.
std::optional<std::string> readProfileFile(const IString& fileName);

// Reads the file afresh under the write lock and replaces it with what edit
// makes of its text (the empty text when there is no file yet). When edit
// gives nullopt, nothing is written. An IException from edit leaves the
// file as it was.
void updateProfileFile(const IString& fileName,
                       const std::function<std::optional<std::string>(std::string_view text)>& edit);
