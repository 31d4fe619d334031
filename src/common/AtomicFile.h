// A file replaced whole or not at all: the content goes to a temporary file
// in the target's directory, which Commit() renames over the target. Until
// then, and whenever anything fails, the old file stays as it was; an
// uncommitted temporary file is removed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quillet {

// What a symbolic link in the file's place stands for.
enum class LinkRule {
  Follow,  // the file it leads to, which is replaced; the link stays
  Refuse,  // nothing to write through: the file is refused, link and target untouched
};

class AtomicFile {
 public:
  // Creates the temporary file with the target's permissions (or 0666 less
  // the umask for a new file). Ok() is false when it cannot, and also when
  // the target exists but may not be replaced: anything but a regular file,
  // or a file without any write permission or that the user may not write
  // (renaming over it would overrule that, for a privileged user too). A
  // path that is a symbolic link is handled as links says; Refuse gives the
  // reason "it is a symbolic link, left as it is".
  explicit AtomicFile(std::string path, LinkRule links = LinkRule::Follow);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Ok() const { return file_ != nullptr && !failed_; }
  const std::string& Path() const { return path_; }
  // Appends text; a failure is remembered and makes Commit() fail.
  void Write(std::string_view text);
  // Flushes to disk and renames the temporary file over the target.
  // Returns false, leaving the target untouched, when any step failed.
  bool Commit();
  // Why creating, writing or committing failed, in the system's words
  // ("Permission denied", "No space left on device"), or "not a regular
  // file"; empty while nothing failed.
  const std::string& Reason() const { return reason_; }

 private:
  void Fail();  // remembers the first failure and errno's reason for it


  std::string path_;    // as given
  std::string target_;  // the file replaced: path_ with symbolic links followed
  std::string temp_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  std::string reason_;
  int signalTicket_ = -1;  // the temporary file's removal on a fatal signal
};

}  // namespace quillet
