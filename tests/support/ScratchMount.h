// A small file system of a test's own, for the faults an ordinary directory
// cannot show to a privileged user: a full disk and a read-only file system.
// Mounting needs root (CAP_SYS_ADMIN); without it Mounted() is false and
// Reason() says why, for GTEST_SKIP. The mount lives in a mount namespace of
// the test process's own where the system allows one, so that nobody else
// sees it and it cannot outlive the process; the programs the test starts
// inherit it.
#pragma once

#include "support/Process.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>

namespace quillet::testing {

class ScratchMount {
 public:
  // Mounts a tmpfs of size bytes (a tmpfs size option, "64k") on a fresh
  // directory.
  explicit ScratchMount(const std::string& size = "64k") : size_(size) {
    if (::geteuid() != 0) {
      reason_ = "mounting a small file system needs root";
      return;
    }
    PrivateMounts();
    if (::mount("quillet-test", dir_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + size_).c_str()) != 0) {
      reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~ScratchMount() {
    if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Reason() const { return reason_; }
  const std::string& Path() const { return dir_.Path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }

  // Takes every free byte with a filler file: every later write of data
  // fails with ENOSPC, while files already there stay readable.
  bool Fill() {
    const int fd = ::open((dir_ / ".filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, "f", 1) > 0) {  // the rest of a partly used page
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
  }

  // Remounts the file system read-only: every later change fails with EROFS.
  bool MakeReadOnly() {
    return ::mount("quillet-test", dir_.Path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   ("size=" + size_).c_str()) == 0;
  }

 private:
  // Moves the process into a mount namespace of its own whose mounts do not
  // propagate back. When the system refuses, the mount is made where
  // everybody sees it and removed by the destructor.
  static void PrivateMounts() {
    static const bool done = [] {
      if (::unshare(CLONE_NEWNS) != 0) return false;
      return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    (void)done;
  }

  TempDir dir_;
  std::string size_;
  bool mounted_ = false;
  std::string reason_;
};

#define QUILLET_REQUIRE_MOUNT(mount)                                                   \
  if (!(mount).Mounted()) GTEST_SKIP() << "no file system of the test's own: " << (mount).Reason()

}  // namespace quillet::testing
