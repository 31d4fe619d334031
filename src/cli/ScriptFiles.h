// The files of --output-dir: one per table, named after its short name.
#pragma once

#include "common/ProtectedFiles.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// One file name per table list entry, in order: the short table name with
// "/" and NUL, and a "." at its start, made "_" ("_" for an empty name),
// cut at a character boundary to leave the name room on every file system,
// then ".sql". A name that an earlier one already has, ASCII letter case
// ignored, gets "_2", "_3"... before ".sql": the first free one.
std::vector<std::string> ScriptFileNames(const std::vector<std::string>& entries);

// Writes each block into its own file in directory, made with its parents
// when missing. Every file is replaced whole or not at all, as --output
// replaces its file, and never one of the protected files; a file is
// complete before the next one is begun.
class ScriptDirectory {
 public:
  // Throws Error "Cannot create directory <directory>: <reason>" when the
  // directory cannot be made or is no directory.
  ScriptDirectory(std::string directory, const std::vector<std::string>& entries,
                  std::vector<ProtectedFile> protectedFiles = {});

  // Writes the next table's block; an empty block (a table whose block is
  // not written) makes no file. Throws Error "Cannot create file <path>:
  // <reason>" when the file is a protected one or cannot be begun, "Unable
  // to write to <path>: <reason>" when it cannot be finished; the file is
  // then left as it was.
  void Write(std::string_view block);

 private:
  std::string directory_;
  std::vector<std::string> names_;
  std::vector<ProtectedFile> protected_;
  std::size_t next_ = 0;
};

}  // namespace quillet
