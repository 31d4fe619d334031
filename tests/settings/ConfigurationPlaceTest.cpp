/*
 * Checks where the settings file is placed and that the first write can create that place. The
 * choice is tested as a table of plain facts about the folder and the user's directories. The
 * tests after it use real temporary folders, first for the check that a folder can be written,
 * then for the whole path from choosing a place, through the store built on it, to the file on
 * disk. The userDirectory flag links the two halves: it comes out of the choice and tells the
 * store whether it may make folders.
 */
#include "settings/ConfigurationPlace.h"

#include "common/ConfigPlaces.h"
#include "common/Error.h"
#include "settings/Configuration.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace quillet {
namespace {

using testing::TempDir;

// Where Config.ini goes: beside the executable when it is there or that
// folder may be written and is no installed program's, else in the user's
// configuration directory.
struct PlaceCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  bool fileBeside;
  bool directoryWritable;
  bool installed;
  const char* xdgConfigHome;
  const char* home;
  const char* path;
  bool userDirectory;
};

class ConfigurationPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ConfigurationPlaces, FollowTheRules) {
  const PlaceCase& c = GetParam();
  // The state of the folder is passed in as flags, so the cases don't need /opt/quillet/bin to
  // exist.
  const ConfigurationPlace place = ChooseConfigurationPlace(
      "/opt/quillet/bin/", c.fileBeside, c.directoryWritable, c.installed, UserConfigDirectory(c.xdgConfigHome, c.home));
  EXPECT_EQ(place.path, c.path);
  EXPECT_EQ(place.userDirectory, c.userDirectory);
}

// The rules apply in order. A file beside the executable wins, even in a read-only or installed
// folder. Next comes a writable folder that is not an installed program's. After that an absolute
// XDG directory is used, else .config under the home: the relative "conf" is passed over for
// /home/u/.config. With neither, the place falls back to the executable's folder, and
// userDirectory stays false.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationPlaces,
    ::testing::Values(
        PlaceCase{"FileBesideInAWritableFolder", true, true, false, "/x", "/home/u", "/opt/quillet/bin/Config.ini", false},
        PlaceCase{"FileBesideInAReadOnlyFolder", true, false, false, "/x", "/home/u", "/opt/quillet/bin/Config.ini", false},
        PlaceCase{"NoFileInAWritableFolder", false, true, false, "/x", "/home/u", "/opt/quillet/bin/Config.ini", false},
        PlaceCase{"ReadOnlyFolderWithXdg", false, false, false, "/x/conf", "/home/u", "/x/conf/quillet/Config.ini", true},
        PlaceCase{"ReadOnlyFolderWithXdgEndingInSlash", false, false, false, "/x/conf/", "/home/u",
                  "/x/conf/quillet/Config.ini", true},
        PlaceCase{"ReadOnlyFolderWithoutXdg", false, false, false, "", "/home/u", "/home/u/.config/quillet/Config.ini", true},
        PlaceCase{"ReadOnlyFolderWithRelativeXdg", false, false, false, "conf", "/home/u",
                  "/home/u/.config/quillet/Config.ini", true},
        PlaceCase{"InstalledInAFolderRootMayWrite", false, true, true, "/x", "/home/u", "/x/quillet/Config.ini", true},
        PlaceCase{"InstalledWithTheFileBeside", true, true, true, "/x", "/home/u", "/opt/quillet/bin/Config.ini", false},
        PlaceCase{"ReadOnlyFolderWithoutAnyHome", false, false, false, "", "", "/opt/quillet/bin/Config.ini", false}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(ConfigurationPlace, DirectoryWritableOnlyForAFolderThatMayBeWritten) {
  TempDir dir;
  EXPECT_TRUE(DirectoryWritable(dir.Path()));
  EXPECT_TRUE(DirectoryWritable(dir.Path() + "/"));
  EXPECT_FALSE(DirectoryWritable(dir / "missing"));
  testing::WriteFile(dir / "file", "x");
  EXPECT_FALSE(DirectoryWritable(dir / "file"));
  // Root writes whatever the permission bits say, so the check would fail for it. Mode 0700 is put
  // back afterwards because the folder holds a file, which can't be deleted while the folder is
  // read-only.
  if (::geteuid() != 0) {
    ::chmod(dir.Path().c_str(), 0500);
    EXPECT_FALSE(DirectoryWritable(dir.Path()));
    ::chmod(dir.Path().c_str(), 0700);
  }
}

// The first write into the user's configuration directory makes it, and
// every missing folder above it, readable by the user alone.
TEST(ConfigurationPlace, TheFirstWriteMakesTheUserDirectory) {
  TempDir dir;
  const std::string directory = UserConfigDirectory(dir / "xdg/config", "/nowhere");
  const ConfigurationPlace place = ChooseConfigurationPlace(dir / "bin/", false, false, false, directory);
  ASSERT_EQ(place.path, dir / "xdg/config/quillet/Config.ini");
  const TConfiguration config(place.path, place.userDirectory);
  EXPECT_EQ(config.ReadString("Settings", "GroupName", "UserGroup"), "UserGroup");
  EXPECT_FALSE(std::filesystem::exists(dir / "xdg"));  // reads make nothing
  config.WriteString("Settings", "GroupName", "Clerks");
  EXPECT_EQ(testing::ReadFile(place.path), "[Settings]\nGroupName=Clerks\n");
  struct stat info {};
  // The mask drops the file-type bits that st_mode also carries, leaving just the permissions to
  // compare with 0700.
  ASSERT_EQ(::stat((dir / "xdg/config/quillet").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A store not asked to make its folder still refuses a missing one.
  const TConfiguration plain(dir / "other/Config.ini");
  EXPECT_THROW(plain.WriteString("Settings", "GroupName", "x"), Error);
  EXPECT_FALSE(std::filesystem::exists(dir / "other"));
}

}  // namespace
}  // namespace quillet
