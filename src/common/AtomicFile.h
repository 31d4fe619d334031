// A file replaced whole or not at all: the content goes to a temporary file
// in the target's directory, which Commit() renames over the target. Until
// then, and whenever anything fails, the old file stays as it was; an
// uncommitted temporary file is removed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quillet {

class AtomicFile {
 public:
  // Creates the temporary file with the target's permissions (or 0666 less
  // the umask for a new file). Returns false from Ok() when it cannot.
  explicit AtomicFile(std::string path);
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

 private:
  std::string path_, temp_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace quillet
