/*
 * Reads logon values joined to their one-letter switches, and spots a version request.
 */
#include "session/CommandLine.h"

#include <algorithm>

namespace quillet {

void ParseCommandLine(const std::vector<std::string>& arguments, std::string& alias, std::string& user,
                      std::string& password) {
  // The last of repeated switches wins: -Uann -Ubob gives bob. A bare -U empties user; without
  // one, user keeps its value.
  for (const std::string& argument : arguments) {
    if (argument.size() < 2 || argument[0] != '-') continue;
    std::string* target = nullptr;
    switch (argument[1]) {
      case 'A': target = &alias; break;
      case 'U': target = &user; break;
      case 'P': target = &password; break;
      // Continues the for loop, so target is never null below.
      default: continue;
    }
    *target = argument.substr(2, kSwitchValueLimit);
  }
}

bool AsksForVersion(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin(), arguments.end(), "--version") != arguments.end();
}

}  // namespace quillet
