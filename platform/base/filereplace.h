#pragma once
// New contents for a file, written so that the file stays as its owner made
// it and the new text is never in a file more open than the old one.
//
// - The new text goes first to a file of its own in the same directory that
//   no other user can open: an unnamed file (O_TMPFILE) where the file system
//   has them, else a hidden one of an unguessable name, made afresh with mode
//   0600. It gets the old file's owner, group, extended attributes (ACLs
//   among them) and mode, and only then a name, and is renamed over the old
//   file. A writer that is killed leaves nothing, or a hidden file that is no
//   more open than the old one.
// - Where that copy could not keep everything (an owner that the writer
//   cannot set, a second hard link, attributes that do not take), the new
//   bytes are written over the old ones in the file itself, which is cut to
//   length and flushed: the file keeps its inode, owner, links and ACL. The
//   caller holds the file's lock, so that its own readers never see the file
//   half written.
// - Every hidden file that a writer holds is locked while it exists, so that
//   one left by a killed writer can be told apart and removed.
//
// - A write beyond the file-size limit fails like one to a full disk where
//   SIGXFSZ is ignored, as the program's main does; the new text is then
//   dropped and the file stays as it was.
//
// Every failure raises an IException whose text begins with `failure`.

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/base/istring.h"

// The IException for a file call that failed with `error`: IAccessError for
// a refusal, IDeviceError for anything else.
[[noreturn]] void throwFileError(const IString& failure, int error);

// The prefix of the hidden files that hold a new text of `base` while it is
// written.
std::string hiddenPrefixOf(const std::string& base);

// Removes from the directory the hidden files of `base` that a writer left
// when it was killed: those of the running user that no writer holds.
void removeLeftoverFiles(int dirFd, const std::string& base);

// Makes the file `base` in the directory with `text`, with the mode of new
// files (0666 less the umask, or the directory's default ACL). False when a
// file of that name appeared in the meantime; nothing is then written.
bool createFileWithText(const IString& failure, int dirFd, const std::string& base, std::string_view text);

// Gives the existing file `base`, which `locked` holds open under the
// caller's lock and `old` describes, the text `text` in place of `oldText`,
// keeping its owner, group, mode, extended attributes and links.
void rewriteFileWithText(const IString& failure, int dirFd, const std::string& base, int locked,
                         const struct stat& old, std::string_view oldText, std::string_view text);
