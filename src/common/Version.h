#pragma once

#include <string>
#include <string_view>

namespace quillet {

// The project's version, as the build's project version gives it ("1.0").
std::string_view ProjectVersion();

// What --version prints for program: its name and version on the first line,
// then the licence, each line ending in a line feed.
std::string VersionText(std::string_view program);

}  // namespace quillet
