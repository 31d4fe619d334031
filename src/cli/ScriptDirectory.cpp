/*
 * Writes a marked script file per table, or compares the files on disk with what would be written,
 * and gathers the deviations in stale_. The vectors entries_, names_ and put_ share one index,
 * which next_ moves on with each Put, so blocks must arrive in entry order, one call per table
 * even when the block is empty. Prune relies on put_ and belongs after the last Put.
 */
#include "cli/ScriptDirectory.h"

#include "cli/ScriptFiles.h"
#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quillet {
namespace {

// Whether the regular file at path (links not followed) begins with the mark.
bool IsMarkedFile(const std::string& path) {
  const RegularFileContent file = ReadRegularFile(path, /*followLinks=*/false);
  return file.kind == FileKind::Regular && HasGeneratedFileMark(file.content);
}

}  // namespace

std::optional<StaleFile::Kind> CompareFile(const std::string& path, std::string_view expected, bool followLinks) {
  const RegularFileContent old = ReadRegularFile(path, followLinks);
  if (old.kind == FileKind::Missing) return StaleFile::Kind::Missing;
  // This test has to precede the next, which would report a link as Differs.
  if (old.kind == FileKind::NotRegular && old.error == ELOOP) return StaleFile::Kind::Link;
  if (old.kind != FileKind::Regular || old.content != expected) return StaleFile::Kind::Differs;
  return std::nullopt;
}

// names_ and put_ are built from the member entries_, as the parameter has been moved from by
// then; the class must keep entries_ declared ahead of them.
ScriptDirectory::ScriptDirectory(std::string directory, std::vector<std::string> entries, Mode mode,
                                 std::vector<ProtectedFile> protectedFiles)
    : directory_(std::move(directory)),
      entries_(std::move(entries)),
      names_(ScriptFileNames(entries_)),
      put_(entries_.size(), false),
      mode_(mode),
      protected_(std::move(protectedFiles)) {
  std::error_code made, checked;
  if (mode_ == Mode::Check) {
    // A missing directory passes, as a writing run would create it.
    const fs::file_status status = fs::status(directory_, checked);
    if (fs::exists(status) && !fs::is_directory(status))
      throw Error("Cannot read directory " + directory_ + ": " + std::strerror(ENOTDIR));
    return;
  }
  fs::create_directories(directory_, made);
  if (!fs::is_directory(directory_, checked)) {
    // The creation error comes first, as it is nearer the cause; ENOTDIR stands in when neither
    // call reported one.
    const std::error_code& why = made ? made : checked;
    throw Error("Cannot create directory " + directory_ + ": " +
                (why ? why.message() : std::string(std::strerror(ENOTDIR))));
  }
}

std::string ScriptDirectory::PathOf(const std::string& name) const { return (fs::path(directory_) / name).string(); }

void ScriptDirectory::Put(std::string_view block) {
  const std::size_t table = next_++;
  if (block.empty()) return;
  // at() throws std::out_of_range for a block beyond the entries, ahead of the unchecked indexing
  // below.
  put_.at(table) = true;
  const std::string path = PathOf(names_[table]);
  const std::string mark = GeneratedFileMark(entries_[table]);
  if (mode_ == Mode::Check) {
    if (const auto kind = CompareFile(path, mark + std::string(block), /*followLinks=*/false))
      stale_.push_back({*kind, path});
    return;
  }
  RefuseProtectedTarget(path, protected_);
  AtomicFile file(path, LinkRule::Refuse);
  if (!file.Ok()) throw Error("Cannot create file " + path + ": " + file.Reason());
  file.Write(mark);
  file.Write(block);
  if (!file.Commit()) throw Error("Unable to write to " + path + ": " + file.Reason());
}

void ScriptDirectory::Prune() {
  // Built from put_ rather than from all names, so the old file of a table whose block was empty
  // becomes a candidate too.
  std::set<std::string> kept;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (put_[i]) kept.insert(names_[i]);
  // Names are collected first and files removed afterwards, so the loop does not change the
  // directory it is iterating. Sorting then fixes the order, which the iterator leaves
  // unspecified.
  std::vector<std::string> candidates;
  std::error_code listed;
  for (fs::directory_iterator it(directory_, listed), end; !listed && it != end; it.increment(listed)) {
    const std::string name = it->path().filename().string();
    if (name.ends_with(".sql") && !kept.count(name)) candidates.push_back(name);
  }
  // A directory that Check finds missing holds nothing to remove.
  if (listed && !(mode_ == Mode::Check && listed == std::errc::no_such_file_or_directory))
    throw Error("Cannot read directory " + directory_ + ": " + listed.message());
  std::sort(candidates.begin(), candidates.end());
  for (const std::string& name : candidates) {
    const std::string path = PathOf(name);
    if (!IsMarkedFile(path)) continue;
    // Check mode skips the unlink yet still records the file below.
    if (mode_ == Mode::Write && ::unlink(path.c_str()) != 0)
      throw Error("Cannot remove " + path + ": " + std::strerror(errno));
    stale_.push_back({StaleFile::Kind::Removed, path});
  }
}

}  // namespace quillet
