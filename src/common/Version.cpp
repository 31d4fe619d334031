#include "common/Version.h"

// QUILLET_VERSION comes from the project version in the top CMakeLists.txt,
// given to this one file only, so that a new version rebuilds nothing else.
#ifndef QUILLET_VERSION
#error "QUILLET_VERSION must be defined by the build"
#endif

namespace quillet {

std::string_view ProjectVersion() { return QUILLET_VERSION; }

std::string VersionText(std::string_view program) {
  return std::string(program) + " " + std::string(ProjectVersion()) +
         "\n"
         "License GPL-3.0-or-later <https://gnu.org/licenses/gpl.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace quillet
