// Files a script must never be written over: the database being read, the
// alias file, Config.ini, the running program. Replacing one of them by a
// script loses it, and nothing warns the user that a name typed or chosen
// in a dialog leads to one of them.
#pragma once

#include <string>
#include <vector>

namespace quillet {

struct ProtectedFile {
  std::string path;
  std::string role;  // what the file is, as the refusal names it: "the database being read"
};

// Throws Error "Cannot create file <target>: it is <role> (<path>)" when
// target is one of files: the same file (device and inode) through any
// path, hard link or symbolic link, or, for a file that does not exist yet,
// the same place once links and "." and ".." are resolved. Does nothing
// otherwise, nor for a protected file with an empty path.
void RefuseProtectedTarget(const std::string& target, const std::vector<ProtectedFile>& files);

}  // namespace quillet
