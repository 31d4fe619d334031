/*
 * Decides where Config.ini lives: ChooseConfigurationPlace holds the rule on plain inputs, and
 * ProcessConfigurationPlace gathers them from the system and keeps the answer.
 */
#include "settings/ConfigurationPlace.h"

#include "common/ConfigPlaces.h"
#include "common/ExecutablePath.h"
#include "common/RegularFile.h"

#include <filesystem>
#include <system_error>

namespace quillet {

ConfigurationPlace ChooseConfigurationPlace(const std::string& executableDirectory, bool fileBeside,
                                            bool directoryWritable, bool installed,
                                            const std::string& userConfigDirectory) {
  if (fileBeside || (directoryWritable && !installed) || userConfigDirectory.empty())
    return {executableDirectory + "Config.ini", false};
  return {userConfigDirectory + "Config.ini", true};
}

const ConfigurationPlace& ProcessConfigurationPlace() {
  // The static is initialised once, so a Config.ini that appears later does not move the place
  // during the run.
  static const ConfigurationPlace place = [] {
    const std::string directory = DirectoryOf(ExecutablePath());
    std::error_code unused;  // a folder that cannot be examined counts as absent
    // Every kind but Missing counts, so a Config.ini that is unreadable or not a regular file
    // still keeps the place here.
    return ChooseConfigurationPlace(directory, KindOfFile(directory + "Config.ini") != FileKind::Missing,
                                    DirectoryWritable(directory),
                                    std::filesystem::is_directory(directory + "../share/quillet", unused),
                                    UserConfigDirectory());
  }();
  return place;
}

}  // namespace quillet
