/*
 * Finds the running program through Linux's /proc/self/exe and cuts paths after their last slash.
 */
#include "common/ExecutablePath.h"

#include <climits>
#include <unistd.h>

namespace quillet {

std::string ExecutablePath() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no NUL; its -1 on failure gives an empty path.
  path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return path;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace quillet
