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
//   afresh, makes the new text and puts it in place, so that writers in
//   several processes take turns and each sees what the others wrote; a
//   read takes the lock shared, with the same bounded wait, so that it never
//   sees a file that is being rewritten in place. How the new text reaches
//   the disk, keeping the file's owner, group, mode, extended attributes and
//   links, is told in filereplace.h.
// - A file that the running user may not write is not written. An ordinary
//   user follows the kernel's rules, ACLs included; root is held to the
//   permission bits of the class that it falls in (owner, group, others).
//
// Every refusal and failure raises an IException whose text names the file
// by its full path, as the user who started the program from a launcher may
// not know its working directory.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/istring.h"

inline constexpr std::size_t kMaxProfileSize = 1024 * 1024;

// The file's name taken from the current directory, as messages give it:
// a byte that is not part of a printable UTF-8 character shows as \xNN.
IString profileFullName(const IString& fileName);

// The file's text as it stands; nullopt when there is no file yet.
std::optional<std::string> readProfileFile(const IString& fileName);

// Reads the file afresh under the write lock and replaces it with what edit
// makes of its text (the empty text when there is no file yet). When edit
// gives nullopt, nothing is written. An IException from edit leaves the
// file as it was.
void updateProfileFile(const IString& fileName,
                       const std::function<std::optional<std::string>(std::string_view text)>& edit);
