#include "common/AtomicFile.h"

#include "common/SignalCleanup.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {
namespace {

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// The path with every symbolic link at its end followed, as opening the path
// for writing would: the file it leads to, which need not exist. A loop of
// links is left as it is; creating the temporary file then fails or the
// replacement is refused.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(length));
    if (target.front() != '/') target.insert(0, path.substr(0, path.rfind('/') + 1));
    path = std::move(target);
  }
  return path;
}

// Whether an existing file may be replaced. Permission bits and the access
// check are the file's own refusal, which a rename in a writable directory
// would pass over.
bool MayReplace(const struct stat& existing, const std::string& path) {
  if (!S_ISREG(existing.st_mode)) return false;
  return (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

AtomicFile::AtomicFile(std::string path, LinkRule links)
    : path_(std::move(path)),
      target_(links == LinkRule::Follow ? FollowLinks(path_) : path_),
      temp_(target_ + ".XXXXXX") {
  struct stat existing {};
  const bool exists = ::lstat(target_.c_str(), &existing) == 0;
  // A link that appears after this look is no danger either: the rename
  // replaces the link itself, never the file it leads to.
  if (exists && !MayReplace(existing, target_)) {
    if (S_ISLNK(existing.st_mode)) reason_ = "it is a symbolic link, left as it is";
    else if (S_ISDIR(existing.st_mode)) reason_ = std::strerror(EISDIR);
    else if (!S_ISREG(existing.st_mode)) reason_ = "not a regular file";
    else reason_ = std::strerror(::access(target_.c_str(), W_OK) != 0 ? errno : EACCES);
    return;
  }
  const mode_t mode = exists ? (existing.st_mode & 07777) : NewFileMode();
  const int fd = CreateRemovedOnSignal(temp_.data(), signalTicket_);
  if (fd < 0) {
    reason_ = std::strerror(errno);
    return;
  }
  if (::fchmod(fd, mode) != 0 || !(file_ = ::fdopen(fd, "wb"))) {
    reason_ = std::strerror(errno);
    ::close(fd);
    ::unlink(temp_.c_str());
    ForgetOnSignal(signalTicket_);
  }
}

AtomicFile::~AtomicFile() {
  if (!file_) return;
  std::fclose(file_);
  ::unlink(temp_.c_str());
  ForgetOnSignal(signalTicket_);
}

void AtomicFile::Write(std::string_view text) {
  if (!file_ || failed_) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Fail();
}

bool AtomicFile::Commit() {
  if (!file_) return false;
  if (!failed_ && (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0)) Fail();
  if (std::fclose(file_) != 0 && !failed_) Fail();
  file_ = nullptr;
  if (!failed_ && ::rename(temp_.c_str(), target_.c_str()) != 0) Fail();
  if (failed_) ::unlink(temp_.c_str());
  ForgetOnSignal(signalTicket_);
  return !failed_;
}

void AtomicFile::Fail() {
  if (!failed_) reason_ = std::strerror(errno);
  failed_ = true;
}

}  // namespace quillet
