#include "common/ProtectedFiles.h"

#include "common/Error.h"

#include <filesystem>
#include <sys/stat.h>

namespace quillet {
namespace {

// The place a path leads to, links followed as far as they go, also a last
// link to a file not there yet (which writing through it would create); the
// path itself when even that cannot be worked out.
std::filesystem::path Place(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path place = fs::absolute(path, error);
  for (int hop = 0; hop < 40 && !error; ++hop) {
    std::error_code missing;  // a path that is not there is no link
    if (!fs::is_symlink(fs::symlink_status(place, missing))) break;
    const fs::path target = fs::read_symlink(place, error);
    place = target.is_absolute() ? target : place.parent_path() / target;
  }
  if (!error) place = fs::weakly_canonical(place, error);
  return error ? fs::path(path) : place;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  const bool firstExists = ::stat(a.c_str(), &first) == 0;
  const bool secondExists = ::stat(b.c_str(), &second) == 0;
  if (firstExists && secondExists) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  if (firstExists != secondExists) return false;
  return Place(a) == Place(b);
}

}  // namespace

void RefuseProtectedTarget(const std::string& target, const std::vector<ProtectedFile>& files) {
  for (const ProtectedFile& file : files)
    if (!file.path.empty() && SameFile(target, file.path))
      throw Error("Cannot create file " + target + ": it is " + file.role + " (" + file.path + ")");
}

}  // namespace quillet
