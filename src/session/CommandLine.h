#pragma once

#include <string>
#include <vector>

namespace quillet {

// The longest switch value; a longer one is cut.
inline constexpr std::size_t kSwitchValueLimit = 255;

// Reads the logon switches "-A<alias>", "-U<user>" and "-P<password>" from
// the arguments after the program's name. Prefixes are case-sensitive; a
// later switch overwrites an earlier one, also with an empty value; other
// arguments are ignored. A string that no switch names keeps its value.
void ParseCommandLine(const std::vector<std::string>& arguments, std::string& alias, std::string& user,
                      std::string& password);

// Whether the arguments ask for the program's version instead of a logon: one
// of them is exactly "--version". The logon switches never see it as a value.
bool AsksForVersion(const std::vector<std::string>& arguments);

}  // namespace quillet
