// Reading a whole file that has to be a regular file. A name that leads to a
// pipe, a device or a directory is refused before anything is read from it,
// so that no read ever blocks on a pipe or runs on without end (/dev/zero).
#pragma once

#include <string>

namespace quillet {

enum class FileKind {
  Regular,     // a regular file (symbolic links followed)
  Missing,     // no file of that name, or a directory on the way is missing
  NotRegular,  // a pipe, a device, a socket or a directory
  Unreadable,  // no right to open or examine it, or a read error
};

struct RegularFileContent {
  FileKind kind = FileKind::Missing;
  std::string content;  // the whole file, when kind is Regular
  int error = 0;        // errno, when kind is Unreadable
};

// The whole content of the file at path. Opens without blocking, checks
// with fstat that what was opened is a regular file, then reads it to its
// end; a read error makes it Unreadable with no content. With followLinks
// false a symbolic link at path is not opened: it is NotRegular, error ELOOP.
RegularFileContent ReadRegularFile(const std::string& path, bool followLinks = true);

// What path names now: the check to make before handing a name to a library
// that opens the file itself.
FileKind KindOfFile(const std::string& path);

}  // namespace quillet
