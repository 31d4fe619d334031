/*
 * Sorts the outcome of open, fstat, stat and read into a FileKind, so that callers can tell an
 * absent file from one that is there but cannot be used. ReadRegularFile checks and reads through
 * one descriptor, so a name that is replaced after the open changes nothing.
 */
#include "common/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {
namespace {

FileKind KindOfFailure(int error) {
  return (error == ENOENT || error == ENOTDIR) ? FileKind::Missing : FileKind::Unreadable;
}

}  // namespace

RegularFileContent ReadRegularFile(const std::string& path, bool followLinks) {
  RegularFileContent result;
  // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    result.error = errno;
    // ELOOP means a refused link only when O_NOFOLLOW was given. With links followed it means a
    // chain that loops or is too long, and that comes out as Unreadable.
    result.kind = errno == ELOOP && !followLinks ? FileKind::NotRegular : KindOfFailure(errno);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.error = errno;
    result.kind = FileKind::Unreadable;
  } else if (!S_ISREG(info.st_mode)) {
    result.kind = FileKind::NotRegular;
  } else {
    result.kind = FileKind::Regular;
    // The size is only a hint: the loop reads until read returns 0, so a file that grows meanwhile
    // is still read to its end.
    result.content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got == 0) break;
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        result.error = errno;
        result.kind = FileKind::Unreadable;
        result.content.clear();
        break;
      }
      result.content.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  return result;
}

FileKind KindOfFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return KindOfFailure(errno);
  return S_ISREG(info.st_mode) ? FileKind::Regular : FileKind::NotRegular;
}

}  // namespace quillet
