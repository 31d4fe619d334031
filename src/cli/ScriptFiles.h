// The files of --output-dir: one per table, named after its short name.
#pragma once

#include <string>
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
// replaces its file; a file is complete before the next one is begun.
class ScriptDirectory {
 public:
  // Throws Error "Cannot create directory <directory>" when the directory
  // cannot be made or is no directory.
  ScriptDirectory(std::string directory, const std::vector<std::string>& entries);

  // Writes the next table's block. Throws Error "Cannot create file <path>"
  // when the file cannot be begun, "Stream write error" when it cannot be
  // finished; the file is then left as it was.
  void Write(std::string_view block);

 private:
  std::string directory_;
  std::vector<std::string> names_;
  std::size_t next_ = 0;
};

}  // namespace quillet
