// Where a user's own configuration files live, by the XDG base directory
// rules: shared by the settings store and the alias search.
#pragma once

#include <string>
#include <string_view>

namespace quillet {

// "$XDG_CONFIG_HOME/quillet/" when xdgConfigHome is an absolute path, else
// "<home>/.config/quillet/" (an unset, empty or relative variable is to be
// ignored); empty when neither gives an absolute path. Ends with "/".
std::string UserConfigDirectory(std::string_view xdgConfigHome, std::string_view home);

// The same for this process: XDG_CONFIG_HOME, and HOME or else the home
// directory the password database gives the user.
std::string UserConfigDirectory();

// Whether the directory (ending with "/" or not) exists and this process
// may create files in it.
bool DirectoryWritable(const std::string& directory);

}  // namespace quillet
