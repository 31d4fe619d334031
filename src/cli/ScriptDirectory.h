// An --output-dir: a file per table, written, or with --check compared with
// what the directory holds; and --prune, the removal of Quillet's files of
// tables no longer in the run.
#pragma once

#include "common/ProtectedFiles.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// A file that is not as the run would leave it.
struct StaleFile {
  enum class Kind {
    Missing,  // the run would write it
    Differs,  // it holds other text than the run would write
    Link,     // a symbolic link is in its place, which a run refuses
    Removed,  // a file of Quillet's for no table of the run (--prune)
  };
  Kind kind;
  std::string path;
};

// How the file at path stands against the text a run would leave in it:
// nothing when it holds exactly that, else Missing, Differs (another text,
// or no regular file), or Link (a symbolic link, when links are not
// followed).
std::optional<StaleFile::Kind> CompareFile(const std::string& path, std::string_view expected, bool followLinks);

class ScriptDirectory {
 public:
  enum class Mode { Write, Check };

  // The files for entries (table list entries, in run order), named by
  // ScriptFileNames. Write makes the directory with its parents when
  // missing and throws Error "Cannot create directory <directory>:
  // <reason>" when it cannot be made or is no directory; Check changes
  // nothing and throws "Cannot read directory <directory>: <reason>" when
  // the name is taken by something that is no directory.
  ScriptDirectory(std::string directory, std::vector<std::string> entries, Mode mode,
                  std::vector<ProtectedFile> protectedFiles = {});

  // Takes the next table's block: its file is the block after a first line
  // that marks it as Quillet's. An empty block (a table whose block is not
  // written) makes no file.
  //
  // Write replaces the file whole or not at all, as --output replaces its
  // file, never one of the protected files and never through a symbolic
  // link; the file is complete before the next one is begun. Throws Error
  // "Cannot create file <path>: <reason>" when it cannot be begun (a
  // symbolic link in its place: "it is a symbolic link, left as it is"),
  // "Unable to write to <path>: <reason>" when it cannot be finished; the
  // file is then left as it was.
  //
  // Check notes the file as Missing, Differs or Link in Stale() when it is
  // not what Write would leave.
  void Put(std::string_view block);

  // The regular files directly in the directory, named "*.sql" and marked
  // as Quillet's, that this run put no block into: files of tables not in
  // the run, or that got no block. Write removes them; both modes note them
  // as Removed in Stale(), in name order. Never follows a link, never looks
  // below the directory. Throws Error "Cannot remove <path>: <reason>".
  void Prune();

  // What Check found, and what Prune removed, in the order found.
  const std::vector<StaleFile>& Stale() const { return stale_; }

 private:
  std::string PathOf(const std::string& name) const;

  std::string directory_;
  std::vector<std::string> entries_;
  std::vector<std::string> names_;
  std::vector<bool> put_;  // whether a table's file was given a block
  Mode mode_;
  std::vector<ProtectedFile> protected_;
  std::size_t next_ = 0;
  std::vector<StaleFile> stale_;
};

}  // namespace quillet
