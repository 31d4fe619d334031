// The password never leaves quillet-script: given with -P or in
// QUILLET_PASSWORD, on success and on every failure, it appears in no
// output, no error message, no file the command writes and no environment
// it hands on. A canary password, unlike anything else in a run, is looked
// for everywhere.
#include "cli/ScriptCommand.h"
#include "cli/ScriptFixture.h"
#include "engine/OdbcTestServer.h"
#include "support/PipedProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

extern char** environ;

namespace quillet {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Braces, a semicolon, quotes and format directives: everything that could
// end a connection-string value or be taken for something else.
const std::string kCanary = "Canary-" + std::to_string(::getpid()) + "-}{;'\"%s%n[x]";

class ScriptSecret : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    ExecuteSqlite(dir / "shop.db",
                  "create table Customer (CustID integer primary key, Name varchar(40));"
                  "create table Audit (at datetime, what text);");
  }

  // Looks for secret in what a run printed and in every file under the
  // test's directory, and says where it was found.
  void ExpectNowhere(const std::string& secret, const ProcessResult& r) {
    EXPECT_EQ(r.out.find(secret), std::string::npos) << "standard output";
    EXPECT_EQ(r.err.find(secret), std::string::npos) << "standard error: " << r.err;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
      if (entry.is_regular_file() && entry.path().filename() != "quillet-script") {
        EXPECT_EQ(ReadFile(entry.path()).find(secret), std::string::npos) << entry.path();
      }
    }
  }

  // Runs the command with the password given both ways, one after the other.
  void RunBothWays(const std::string& secret, std::vector<std::string> arguments, int status) {
    std::vector<std::string> switched = arguments;
    switched.push_back("-P" + secret);
    const ProcessResult bySwitch = Run(switched);
    EXPECT_EQ(bySwitch.status, status) << bySwitch.err;
    ExpectNowhere(secret, bySwitch);
    const ProcessResult byEnvironment = Run(arguments, {{"QUILLET_PASSWORD", secret}});
    EXPECT_EQ(byEnvironment.status, status) << byEnvironment.err;
    ExpectNowhere(secret, byEnvironment);
  }
};

TEST_F(ScriptSecret, SuccessAndFailureOnSqlite) {
  WriteFile(dir / "Config.ini", "[Settings]\nGroupName=Clerks\n");
  fs::create_directory(dir / "readonly");
  WriteFile(dir / "readonly/locked.sql", "old\r\n");
  fs::permissions(dir / "readonly/locked.sql", fs::perms::owner_read);
  const struct {
    std::vector<std::string> arguments;
    int status;
  } runs[] = {
      {{"-AShop", "-Usa", "--all"}, 0},
      {{"-AShop", "-Usa", "--list"}, 0},
      {{"-AShop", "-Usa", "--all", "--output=" + (dir / "all.sql")}, 0},
      {{"-AShop", "-Usa", "Audit", "--strict"}, 1},
      {{"-AShop", "-Usa", "NoSuchTable"}, 1},
      {{"-ANoSuchAlias", "-Usa", "--all"}, 1},
      {{"-AShop", "-Usa", "--all", "--output=" + (dir / "readonly/locked.sql")}, 1},
      {{"-AShop", "-Usa", "--all", "--identity=maybe"}, 2},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.arguments.back());
    RunBothWays(kCanary, run.arguments, run.status);
  }
  EXPECT_NE(ReadFile(dir / "all.sql").find("create procedure InsCustomer"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "Config.ini"), "[Settings]\nGroupName=Clerks\n");  // never written

  WriteFile(dir / "shop.db", "no database");
  RunBothWays(kCanary, {"-AShop", "-Usa", "--all"}, 1);
}

// The command starts no program of its own; one that it did start would
// have to be given an environment without the password.
TEST_F(ScriptSecret, NoChildIsHandedThePassword) {
  std::string sql;
  for (int i = 0; i < 50; ++i) sql += "create table t" + std::to_string(i) + " (id integer primary key, v text);";
  ExecuteSqlite(dir / "shop.db", sql);
  PipedProcess run(Program(), {"-AShop", "-Usa", "-P" + kCanary, "--all"}, Environment());
  ASSERT_TRUE(run.WaitForOutput(1));
  for (const pid_t child : run.Children())
    EXPECT_EQ(PipedProcess::EnvironmentOf(child).find(kCanary), std::string::npos) << "child " << child;
  EXPECT_EQ(run.Children(), std::vector<pid_t>{});
  const ProcessResult r = run.Finish();
  EXPECT_EQ(r.status, 0);
  ExpectNowhere(kCanary, r);
}

// Run in this process, the command puts the password into no environment
// variable, where any program started later would find it.
TEST_F(ScriptSecret, TheCommandLeavesTheEnvironmentAlone) {
  ::setenv("QUILLET_ALIASES", (dir / "Aliases.ini").c_str(), 1);
  ::unsetenv("QUILLET_PASSWORD");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out && err);
  EXPECT_EQ(RunScriptCommand({"-AShop", "-Usa", "-P" + kCanary, "--all"}, out, err), 0);
  for (char** e = environ; *e; ++e) EXPECT_EQ(std::string(*e).find(kCanary), std::string::npos) << *e;
  std::fclose(out);
  std::fclose(err);
}

// A password of one letter, a common word or the user name is only a
// password: every message reads exactly as it does with any other, nothing
// in it masked or cut out. On SQLite, and on the PostgreSQL test server
// when there is one, whose refusal reads "password authentication failed
// for user "quillet"" whatever the wrong password was.
TEST_F(ScriptSecret, ShortAndCommonPasswordsLeaveMessagesWhole) {
  std::vector<std::vector<std::string>> runs = {
      {"-ANoSuchAlias", "-Usa", "--all"},
      {"-AShop", "-Usa", "NoSuchTable"},
      {"-AShop", "-Usa", "Audit", "--strict"},
      {"-AShop", "-Usa", "--all", "--output=" + (dir / "no/such/dir/all.sql")},
  };
  std::vector<std::string> passwords = {"a", "e", "s", "u", "user", "sa", "Shop", "table", "password", "failed"};
  if (const std::optional<odbc_test::TestServer> server = odbc_test::ServerFromEnvironment()) {
    WriteFile(dir / "Aliases.ini", ReadFile(dir / "Aliases.ini") + "[Pg]\nDriver=ODBC\nConnectionString=" +
                                       odbc_test::PostgresConnectionString(*server) + "\n");
    runs.push_back({"-APg", "-U" + server->user, "--list"});
    runs.push_back({"-A" + std::string(odbc_test::kDsn), "-U" + server->user, "--list"});
    passwords.push_back(server->user);
    passwords.push_back(server->user.substr(0, 3));
  }
  for (const std::vector<std::string>& arguments : runs) {
    std::vector<std::string> withCanary = arguments;
    withCanary.push_back("-P" + kCanary);
    const ProcessResult reference = Run(withCanary);
    ASSERT_EQ(reference.status, 1);
    ASSERT_NE(reference.err, "");
    for (const std::string& password : passwords) {
      SCOPED_TRACE(arguments.front() + " " + arguments.back() + " -P" + password);
      std::vector<std::string> switched = arguments;
      switched.push_back("-P" + password);
      const ProcessResult r = Run(switched);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, reference.err);
      EXPECT_EQ(Run(arguments, {{"QUILLET_PASSWORD", password}}).err, reference.err);
    }
  }
}

// The value of -P is overwritten in the process's own argument bytes, which
// /proc/<pid>/cmdline and ps show every user of the machine while it runs;
// every other argument stays readable there.
TEST_F(ScriptSecret, ThePasswordLeavesTheVisibleCommandLine) {
  std::string sql = "begin;";
  for (int i = 0; i < 1000; ++i) sql += "create table k" + std::to_string(i) + " (a int, b text);";
  ExecuteSqlite(dir / "shop.db", sql + "commit;");
  const std::vector<std::string> arguments = {"-AShop", "-Usa", "-P" + kCanary, "--all", "--output=" + (dir / "out.sql"),
                                              "-P"};
  // Its warnings fill the unread error pipe: the run waits there.
  PipedProcess run(Program(), arguments, Environment());
  ASSERT_TRUE(run.WaitForOutput(2));
  std::ifstream in("/proc/" + std::to_string(run.Pid()) + "/cmdline", std::ios::binary);
  const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string expected = Program() + '\0';
  const std::vector<std::string> visible = {"-AShop", "-Usa", "-P" + std::string(kCanary.size(), 'x'), "--all",
                                            "--output=" + (dir / "out.sql"), "-P"};
  for (const std::string& argument : visible)
    expected += argument + '\0';
  EXPECT_EQ(cmdline, expected);
  EXPECT_EQ(cmdline.find(kCanary), std::string::npos);
  run.Finish();
}

// On the PostgreSQL test server: the right password, a wrong one, through a
// data source name (SQLConnect) and through a connection string (PWD={...}).
TEST_F(ScriptSecret, SuccessAndFailureOnPostgres) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  const std::string database = odbc_test::FreshDatabase(server);
  odbc_test::Execute(*odbc_test::OpenServer(server, database),
                     "CREATE TABLE secret_kept (id integer PRIMARY KEY, name varchar(40))");
  UsePgAlias(odbc_test::PostgresConnectionString(server, database));
  // The data source names the shared database, where other tests make and
  // drop tables: only its list is read, which such changes cannot fail.
  for (const std::string& alias : std::vector<std::string>{"-APg", "-A" + std::string(odbc_test::kDsn)}) {
    SCOPED_TRACE(alias);
    // The server's own password is as unlike anything else as a canary.
    if (alias == "-APg") {
      RunBothWays(server.password, {alias, "-U" + server.user, "--all", "--output=" + (dir / "pg.sql")}, 0);
      EXPECT_NE(ReadFile(dir / "pg.sql").find("create procedure Inssecret_kept"), std::string::npos);
    }
    RunBothWays(server.password, {alias, "-U" + server.user, "--list"}, 0);
    RunBothWays(kCanary, {alias, "-U" + server.user, "--all"}, 1);
    // A server that names the user in its refusal, the user name being the
    // password here: the message names the user as it does for any other
    // password. Cutting the text out would garble the message and, by the
    // gap, tell the password.
    const ProcessResult same = Run({alias, "-U" + kCanary, "-P" + kCanary, "--all"});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, Run({alias, "-U" + kCanary, "-Pother", "--all"}).err);
  }
}

// The driver's message for a refused logon, which may quote what it was
// given, comes without the password, whichever way the credentials went,
// and reads the same whatever the password was.
TEST(OdbcSecret, RefusedLogonMessagesLeaveThePasswordOut) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  const AliasDefinition aliases[] = {odbc_test::DsnAlias(),
                                     odbc_test::StringAlias(odbc_test::PostgresConnectionString(server))};
  for (const AliasDefinition& alias : aliases) {
    // The second user name is part of the password: the message names the
    // user, and holds the password nowhere.
    const std::string password = "Pw" + kCanary;
    for (const std::string& user : {server.user, kCanary}) {
      SCOPED_TRACE(alias.dsn.empty() ? "connection string" : "data source name");
      const auto refusal = [&](const std::string& tried) {
        try {
          OpenOdbc(alias, user, tried);
          ADD_FAILURE() << "the wrong password was taken";
        } catch (const Error& e) {
          return std::string(e.what());
        }
        return std::string();
      };
      const std::string message = refusal(password);
      EXPECT_EQ(message.find(password), std::string::npos) << message;
      EXPECT_NE(message.find("password authentication failed for user \""), std::string::npos) << message;
      for (const std::string& other : {std::string("a"), std::string("e"), user}) EXPECT_EQ(refusal(other), message);
    }
  }
}

}  // namespace
}  // namespace quillet
