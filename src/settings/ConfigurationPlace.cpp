#include "settings/ConfigurationPlace.h"

#include "common/ConfigPlaces.h"
#include "common/ExecutablePath.h"
#include "common/RegularFile.h"

namespace quillet {

ConfigurationPlace ChooseConfigurationPlace(const std::string& executableDirectory, bool fileBeside,
                                            bool directoryWritable, const std::string& userConfigDirectory) {
  if (fileBeside || directoryWritable || userConfigDirectory.empty())
    return {executableDirectory + "Config.ini", false};
  return {userConfigDirectory + "Config.ini", true};
}

const ConfigurationPlace& ProcessConfigurationPlace() {
  static const ConfigurationPlace place = [] {
    const std::string directory = DirectoryOf(ExecutablePath());
    return ChooseConfigurationPlace(directory, KindOfFile(directory + "Config.ini") != FileKind::Missing,
                                    DirectoryWritable(directory), UserConfigDirectory());
  }();
  return place;
}

}  // namespace quillet
