/*
 * Works out the user's configuration directory as text, without creating it or looking whether it
 * exists; DirectoryWritable is the separate test for that. The version without parameters gathers
 * the process's values and leaves the choice to the other.
 */
#include "common/ConfigPlaces.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillet {
namespace {

std::string WithSlash(std::string_view directory) {
  std::string path(directory);
  if (!path.ends_with('/')) path += '/';
  return path;
}

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

std::string UserConfigDirectory(std::string_view xdgConfigHome, std::string_view home) {
  if (xdgConfigHome.starts_with('/')) return WithSlash(xdgConfigHome) + "quillet/";
  if (home.starts_with('/')) return WithSlash(home) + ".config/quillet/";
  return {};
}

std::string UserConfigDirectory() {
  std::string_view home = Variable("HOME");
  // Declared outside the block because home may view it until the return.
  std::string fromPasswd;
  if (!home.starts_with('/')) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 where the system names no size; 16384 bytes then serve.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
      fromPasswd = found->pw_dir;
    home = fromPasswd;
  }
  return UserConfigDirectory(Variable("XDG_CONFIG_HOME"), home);
}

bool DirectoryWritable(const std::string& directory) {
  struct stat info {};
  if (directory.empty() || ::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // Creating a file in a directory takes search permission as well as write permission.
  return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

}  // namespace quillet
