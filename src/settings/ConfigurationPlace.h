// Where the settings file Config.ini lives.
#pragma once

#include <string>

namespace quillet {

struct ConfigurationPlace {
  std::string path;            // the full path of Config.ini
  bool userDirectory = false;  // in the user's configuration directory, made at the first write
};

// Beside the executable (a portable copy, the build folder) when a file
// named Config.ini is there already, or when its directory may be written
// and is no installed program's (installed: a share/quillet folder stands
// beside it, as under /usr, where root may write but settings do not
// belong); otherwise in userConfigDirectory (see UserConfigDirectory), or
// beside the executable all the same when there is none.
// executableDirectory and userConfigDirectory end with "/".
ConfigurationPlace ChooseConfigurationPlace(const std::string& executableDirectory, bool fileBeside,
                                            bool directoryWritable, bool installed,
                                            const std::string& userConfigDirectory);

// The place for this process: chosen at the first call from the running
// executable's directory and the environment, and the same for the rest of
// the run.
const ConfigurationPlace& ProcessConfigurationPlace();

}  // namespace quillet
