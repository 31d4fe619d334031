// quillet-script installed where it may not write: its settings come from
// the user's configuration directory, and its aliases from there, from the
// installed share/quillet beside its bin folder, or from beside itself; a
// Config.ini beside it still wins. The program is copied into a file system
// of the test's own that is then made read-only (but in one case, where it
// stays writable as /usr is to root).
#include "support/Process.h"
#include "support/ScratchMount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using namespace testing;

struct PlaceCase {
  const char* label;
  std::map<std::string, std::string> files;  // path under "install/" or "user/" -> content
  int status;
  std::string out;
  std::string err;
  bool readOnly = true;  // the program's file system made read-only
};

std::string Alias(const std::string& name, const std::string& database) {
  return "[" + name + "]\nDriver=SQLite\nDatabase=" + database + "\n";
}

class ScriptPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ScriptPlaces, SettingsAndAliasesAreFoundWhereTheyLive) {
  ScratchMount disk("128m");  // room for a copy of the program, also built with sanitizers
  QUILLET_REQUIRE_MOUNT(disk);
  TempDir user;
  fs::create_directories(disk / "bin");
  fs::create_directories(disk / "share/quillet");
  fs::copy_file(QUILLET_SCRIPT_PATH, disk / "bin/quillet-script");
  // Each database holds one table named after where it lies.
  ExecuteSqlite(disk / "share/quillet/demo.db", "CREATE TABLE installed (a)");
  ExecuteSqlite(disk / "share/quillet/extra.db", "CREATE TABLE extra (a)");
  fs::create_directories(user / "config/quillet");
  ExecuteSqlite(user / "config/quillet/mine.db", "CREATE TABLE mine (a)");
  for (const auto& [path, content] : GetParam().files) {
    const std::string full = path.starts_with("install/") ? disk / path.substr(8) : user / path.substr(5);
    WriteFile(full, content);
  }
  if (GetParam().readOnly) {
    ASSERT_TRUE(disk.MakeReadOnly());
  }

  const ProcessResult r = RunProcess(disk / "bin/quillet-script", {"--list"},
                                     {{"XDG_CONFIG_HOME", user / "config"}, {"HOME", user.Path()},
                                      {"QUILLET_ALIASES", ""}});
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_EQ(r.out, GetParam().out);
  EXPECT_EQ(r.err, GetParam().err);
}

const std::string kInstalledAliases = Alias("Demo", "demo.db") + Alias("Extra", "extra.db");
const std::string kUserChoosesDemo = "[Settings]\nAliasName=Demo\n";

INSTANTIATE_TEST_SUITE_P(
    Layouts, ScriptPlaces,
    ::testing::Values(
        PlaceCase{"InstalledDemoWithUserSettings",
                  {{"install/share/quillet/Aliases.ini", kInstalledAliases},
                   {"user/config/quillet/Config.ini", kUserChoosesDemo}},
                  0, "installed\n", ""},
        PlaceCase{"UserAliasHidesTheInstalledOne",
                  {{"install/share/quillet/Aliases.ini", kInstalledAliases},
                   {"user/config/quillet/Aliases.ini", Alias("demo", "mine.db")},
                   {"user/config/quillet/Config.ini", kUserChoosesDemo}},
                  0, "mine\n", ""},
        PlaceCase{"AliasBesideTheProgramHidesEveryOther",
                  {{"install/share/quillet/Aliases.ini", kInstalledAliases},
                   {"install/bin/Aliases.ini", Alias("DEMO", "../share/quillet/extra.db")},
                   {"user/config/quillet/Aliases.ini", Alias("Demo", "mine.db")},
                   {"user/config/quillet/Config.ini", kUserChoosesDemo}},
                  0, "extra\n", ""},
        PlaceCase{"ConfigBesideTheProgramWinsInAReadOnlyFolder",
                  {{"install/share/quillet/Aliases.ini", kInstalledAliases},
                   {"install/bin/Config.ini", "[Settings]\nAliasName=Extra\n"},
                   {"user/config/quillet/Config.ini", kUserChoosesDemo}},
                  0, "extra\n", ""},
        // As root may write under /usr: an installed program's folder is
        // still no place for settings.
        PlaceCase{"InstalledInAFolderThatMayBeWritten",
                  {{"install/share/quillet/Aliases.ini", kInstalledAliases},
                   {"user/config/quillet/Config.ini", kUserChoosesDemo}},
                  0, "installed\n", "", false},
        PlaceCase{"NoSettingsAnywhere",
                  {{"install/share/quillet/Aliases.ini", kInstalledAliases}},
                  1, "", "quillet-script: No database alias was given\n"}),
    [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace quillet
