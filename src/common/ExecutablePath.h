#pragma once

#include <string>

namespace quillet {

// The full path of the running executable. The one platform call of the
// settings store; another system supplies its own.
std::string ExecutablePath();

// The directory part of path, up to and including its last "/".
std::string DirectoryOf(const std::string& path);

}  // namespace quillet
