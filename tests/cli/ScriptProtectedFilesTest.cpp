// An output file that is a file the run reads or needs: the database, the
// alias file, Config.ini or the program itself, reached by any path, hard
// link or symbolic link. The run is refused and the file stays byte for
// byte; any other file is still replaced without asking.
#include "cli/ScriptFixture.h"
#include "engine/OdbcTestServer.h"

#include <filesystem>
#include <functional>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using namespace testing;

class ScriptProtectedFiles : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    ExecuteSqlite(dir / "shop.db", "create table Customer (CustID integer primary key, Name varchar(40));");
    WriteFile(dir / "Config.ini", "[Settings]\nGroupName=Clerks\n");
    fs::create_directory(dir / "sub");
  }

  // Runs the command from the test's directory, where relative paths start.
  ProcessResult RunInDirectory(const std::vector<std::string>& arguments) const {
    std::vector<std::string> shell = {"-c", "cd \"$0\" && exec ./quillet-script \"$@\"", dir.Path()};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    return RunProcess("/bin/sh", shell, Environment());
  }
};

TEST_F(ScriptProtectedFiles, ARunNeverWritesOverAFileItReadsOrNeeds) {
  struct Case {
    const char* what;
    std::string target;                     // the --output path
    std::function<void()> prepare;          // makes the links the target goes through
    std::string protectedFile;              // the file that must stay
    std::string role;
  } cases[] = {
      {"database", dir / "shop.db", [] {}, dir / "shop.db", "the database being read"},
      {"database by a relative path", "sub/../shop.db", [] {}, dir / "shop.db", "the database being read"},
      {"database by a symbolic link", dir / "sub/link.sql",
       [&] { fs::create_symlink(dir / "shop.db", dir / "sub/link.sql"); }, dir / "shop.db", "the database being read"},
      {"database by a hard link", dir / "sub/hard.sql", [&] { fs::create_hard_link(dir / "shop.db", dir / "sub/hard.sql"); },
       dir / "shop.db", "the database being read"},
      {"alias file", dir / "Aliases.ini", [] {}, dir / "Aliases.ini", "the alias file"},
      {"alias file by a link", dir / "sub/aliases.sql",
       [&] { fs::create_symlink("../Aliases.ini", dir / "sub/aliases.sql"); }, dir / "Aliases.ini", "the alias file"},
      {"Config.ini", dir / "Config.ini", [] {}, dir / "Config.ini", "the settings file"},
      {"Config.ini by a hard link", dir / "sub/config.sql",
       [&] { fs::create_hard_link(dir / "Config.ini", dir / "sub/config.sql"); }, dir / "Config.ini", "the settings file"},
      {"the program", dir / "quillet-script", [] {}, dir / "quillet-script", "the running program"},
      {"the program by a symbolic link", dir / "sub/program.sql",
       [&] { fs::create_symlink(dir / "quillet-script", dir / "sub/program.sql"); }, dir / "quillet-script",
       "the running program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    const std::string before = ReadFile(c.protectedFile);
    const std::vector<std::string> top = Names(dir.Path()), sub = Names(dir / "sub");
    const ProcessResult r = RunInDirectory({"-AShop", "--all", "--output=" + c.target});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::string expected = "quillet-script: Cannot create file " + c.target + ": it is " + c.role + " (";
    EXPECT_EQ(r.err.substr(0, expected.size()), expected) << r.err;
    EXPECT_EQ(ReadFile(c.protectedFile), before);
    EXPECT_EQ(Names(dir.Path()), top);  // no temporary file left
    EXPECT_EQ(Names(dir / "sub"), sub);
  }
  // The database still answers, and the program still runs.
  const ProcessResult list = Run({"-AShop", "--list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "Customer\n");

  // Other files are replaced as before, also one that merely shares a name
  // with a protected file elsewhere.
  const std::string script = Run({"-AShop", "--all"}).out;
  ASSERT_FALSE(script.empty());
  for (const std::string& target : {dir / "old.sql", dir / "sub/shop.db", dir / "sub/Config.ini"}) {
    SCOPED_TRACE(target);
    WriteFile(target, "old\r\n");
    const ProcessResult r = Run({"-AShop", "--all", "--output=" + target});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(target), script);
  }
}

// A SQLite file reached through the ODBC driver is the database being read
// as much as one the engine opens itself.
TEST_F(ScriptProtectedFiles, ASqliteFileBehindOdbcIsRefusedToo) {
  QUILLET_REQUIRE_TEST_SERVER(server);  // its ODBC configuration has the SQLite driver
  ExecuteSqlite(dir / "lite.db", "create table Item (id integer primary key, v text);");
  WriteFile(dir / "Aliases.ini", "[Lite]\nDriver=ODBC\nConnectionString=Driver=SQLite3;Database=" + (dir / "lite.db") + "\n");
  const std::string before = ReadFile(dir / "lite.db");
  fs::create_symlink(dir / "lite.db", dir / "sub/lite.sql");
  for (const std::string& target : {dir / "lite.db", dir / "sub/lite.sql"}) {
    const ProcessResult r = Run({"-ALite", "--all", "--output=" + target});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Cannot create file " + target + ": it is the database being read"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(dir / "lite.db"), before);
  }
  const ProcessResult other = Run({"-ALite", "--all", "--output=" + (dir / "lite.sql")});
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_NE(ReadFile(dir / "lite.sql").find("create procedure InsItem"), std::string::npos);
}

// --output-dir names each file after its table: a database file that has
// such a name in that directory is refused like --output onto it, and the
// files before it are written.
TEST_F(ScriptProtectedFiles, OutputDirectoryNeverWritesOverTheDatabase) {
  ExecuteSqlite(dir / "Item.sql", "create table Apple (id integer primary key); create table Item (id integer primary key);");
  WriteFile(dir / "Aliases.ini", "[Items]\nDriver=SQLite\nDatabase=Item.sql\n");
  const std::string before = ReadFile(dir / "Item.sql");
  const ProcessResult r = Run({"-AItems", "--all", "--output-dir=" + dir.Path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("quillet-script: Cannot create file " + (dir / "Item.sql") + ": it is the database being read ("),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFile(dir / "Item.sql"), before);
  EXPECT_NE(ReadFile(dir / "Apple.sql").find("create procedure InsApple"), std::string::npos);
}

// A Config.ini that does not exist yet is still the place the settings go.
TEST_F(ScriptProtectedFiles, ConfigIniThatDoesNotExistYetIsRefusedToo) {
  fs::remove(dir / "Config.ini");
  const ProcessResult r = Run({"-AShop", "--all", "--output=" + (dir / "sub/../Config.ini")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("it is the settings file"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "Config.ini"));
}

}  // namespace
}  // namespace quillet
