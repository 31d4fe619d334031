/*
 * Checks how switches are taken out of an argument list, how connection parameters are kept, when
 * a version request counts, and how a title is formed from an executable's path. The switch cases
 * go through a helper that starts from marker values, so a value nobody set is visible as such.
 * The parameter test is one sequence on a single object, and each check depends on the calls
 * before it.
 */
#include "session/CommandLine.h"
#include "session/ProjectData.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

struct Switches {
  std::string alias = "keep-a", user = "keep-u", password = "keep-p";
};

Switches Parse(const std::vector<std::string>& arguments) {
  Switches s;
  ParseCommandLine(arguments, s.alias, s.user, s.password);
  return s;
}

// A switch is the first two characters, in capitals, and its value is the rest of the same
// argument: "-AMy Sales" gives "My Sales", but "-A" followed by "sales" does not pick up the
// second argument. The last of several wins, so "-Ua", "-Ub" gives "b". "-P-Ux" is the password
// "-Ux" and leaves the user alone.
TEST(CommandLine, SwitchesAndWhatTheyLeaveAlone) {
  struct Case {
    std::vector<std::string> arguments;
    const char* alias;
    const char* user;
    const char* password;
  } cases[] = {
      {{}, "keep-a", "keep-u", "keep-p"},
      {{"-Asales", "-Usa", "-Psecret"}, "sales", "sa", "secret"},
      {{"-Asales", "-A"}, "", "keep-u", "keep-p"},
      {{"-A", "sales"}, "", "keep-u", "keep-p"},
      {{"-usa", "-asales", "-psecret"}, "keep-a", "keep-u", "keep-p"},
      {{"x-Asales", "sales", "--Asales"}, "keep-a", "keep-u", "keep-p"},
      {{"-AMy Sales"}, "My Sales", "keep-u", "keep-p"},
      {{"-Ua", "-Ub"}, "keep-a", "b", "keep-p"},
      {{"-P-Ux"}, "keep-a", "keep-u", "-Ux"},
  };
  for (const Case& c : cases) {
    const Switches s = Parse(c.arguments);
    EXPECT_EQ(s.alias, c.alias);
    EXPECT_EQ(s.user, c.user);
    EXPECT_EQ(s.password, c.password);
  }
}

TEST(CommandLine, ValuesAreCutAfter255Characters) {
  const std::string longUser(300, 'u');
  // The limit counts the value without its switch: 300 characters are cut to 255, and exactly 255
  // pass whole.
  EXPECT_EQ(Parse({"-U" + longUser}).user, longUser.substr(0, 255));
  EXPECT_EQ(Parse({"-U" + longUser.substr(0, 255)}).user.size(), 255u);
}

TEST(ConnectionParams, EmptyValueRemovesTheLineNamesIgnoreCase) {
  Engine engine("/nonexistent/Aliases.ini");
  TProjectData data(engine);
  EXPECT_EQ(data.DatabaseName, "ProjectDB");
  data.SetParam("USER NAME", "sa");
  data.SetParam("PASSWORD", "x");
  data.SetParam("user name", "bob");
  // Three calls leave two lines, because "user name" replaced the value of "USER NAME".
  EXPECT_EQ(data.Params().size(), 2u);
  EXPECT_EQ(data.Param("User Name"), "bob");
  data.SetParam("Password", "");
  EXPECT_EQ(data.Params().size(), 1u);
  EXPECT_EQ(data.Param("PASSWORD"), "");
  data.SetParam("PASSWORD", "");  // removing an absent line changes nothing
  EXPECT_EQ(data.Params().size(), 1u);
}

TEST(CommandLine, VersionIsAskedOnlyByTheWholeArgument) {
  const struct {
    std::vector<std::string> arguments;
    bool asks;
  } cases[] = {
      {{}, false},
      {{"--version"}, true},
      {{"-ADemo", "-Usa", "-Psecret", "--version"}, true},
      {{"-A--version"}, false},
      {{"-P--version", "-U", "x"}, false},
      {{"--version=1", "-version", "--Version", " --version", "--versions"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(AsksForVersion(c.arguments), c.asks) << ::testing::PrintToString(c.arguments);
}

TEST(ApplicationTitle, DefaultComesFromTheExecutableName) {
  EXPECT_EQ(DefaultApplicationTitle("/usr/bin/quillet"), "quillet");
  // The folder goes, then everything from the first dot, and the capitals of "QUILLET" become
  // "Quillet"; a name in small letters stays as it is.
  EXPECT_EQ(DefaultApplicationTitle("/opt/QUILLET.APP.exe"), "Quillet");
  EXPECT_EQ(DefaultApplicationTitle("Quillet"), "Quillet");
}

}  // namespace
}  // namespace quillet
