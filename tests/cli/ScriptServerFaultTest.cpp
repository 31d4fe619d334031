// quillet-script on PostgreSQL through ODBC when the server goes away in the
// middle of a run of 200 tables: its backend terminated from another
// connection, or the server stopped. The fault comes while the command waits
// to write, once it has written a pipe's worth: blocks on standard output,
// or warnings on standard error when the script goes to --output.
//
// The bulk read of a PostgreSQL catalog reads every table before the first
// block, so such a run may finish unharmed. Either way nothing is lost or
// made up: a finished run gives exactly the script of an undisturbed one; a
// failed run gives exit status 1, the lost connection's error, whole blocks
// only on standard output, and no --output file (an old one stays as it was).
#include "cli/ScriptFixture.h"
#include "engine/OdbcTestServer.h"
#include "support/OwnServer.h"
#include "support/PipedProcess.h"


namespace quillet {
namespace {

using namespace testing;

constexpr int kTables = 200;
const std::string kOldScript = "old script\r\n";

// Tables without a primary key, so that every block has its warning.
std::string TablesSql() {
  std::string sql;
  for (int i = 0; i < kTables; ++i)
    sql += "CREATE TABLE gone_" + std::to_string(1000 + i) + " (id integer, name varchar(40), amount numeric(10,2));";
  return sql;
}

class ScriptServerFault : public ScriptFixture {
 protected:
  void UseServer(const std::string& connectionString, const std::string& user, const std::string& password) {
    UsePgAlias(connectionString);
    arguments_ = {"-APg", "-U" + user, "--all"};
    env_ = {{"QUILLET_PASSWORD", password}};
    const ProcessResult reference = Run(arguments_, env_);
    ASSERT_EQ(reference.status, 0) << reference.err;
    reference_ = reference.out;
    ASSERT_EQ(BlockCount(reference_), static_cast<std::size_t>(kTables));
  }

  // Starts a run, brings the fault in once the run waits to write, and
  // checks what the run gave.
  void RunWithFault(bool toFile, const std::function<void()>& fault) {
    SCOPED_TRACE(toFile ? "--output" : "standard output");
    const std::string path = dir / "all.sql";
    WriteFile(path, kOldScript);
    std::vector<std::string> arguments = arguments_;
    if (toFile) arguments.push_back("--output=" + path);
    PipedProcess run(Program(), arguments, Environment(env_));
    ASSERT_TRUE(run.WaitForOutput(toFile ? 2 : 1)) << "the run ended before it wrote anything";
    fault();
    const ProcessResult r = run.Finish();
    const std::string script = toFile ? ReadFile(path) : r.out;
    if (toFile) {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"Aliases.ini", "all.sql", "quillet-script"}));
    // Standard error holds a warning line a block, then a failed run's error
    // (whose message may run over several lines).
    std::size_t warnings = 0, at = 0;
    const std::string warning = "quillet-script: warning: ";
    while (r.err.compare(at, warning.size(), warning) == 0 && r.err.find('\n', at) != std::string::npos) {
      at = r.err.find('\n', at) + 1;
      ++warnings;
    }
    const std::string error = r.err.substr(at);
    if (r.status == 0) {
      EXPECT_TRUE(script == reference_) << "a finished run differs from an undisturbed one";
      EXPECT_EQ(warnings, static_cast<std::size_t>(kTables));
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(r.status, 1);
      if (toFile) {
        EXPECT_EQ(script, kOldScript);
      } else {
        EXPECT_TRUE(IsWholeBlocksOf(script, reference_));
        EXPECT_GT(BlockCount(script), 0u);
        EXPECT_LT(BlockCount(script), static_cast<std::size_t>(kTables));
        EXPECT_EQ(warnings, BlockCount(script));
      }
      EXPECT_EQ(error.rfind("quillet-script: ", 0), 0u) << error;
      EXPECT_NE(error.find("onnection"), std::string::npos) << error;
    }
    std::cout << (toFile ? "--output: " : "standard output: ")
              << (r.status == 0 ? "finished with every block\n" : "failed after " + std::to_string(warnings) + " blocks: " + error);
  }

  std::vector<std::string> arguments_;
  std::map<std::string, std::string> env_;
  std::string reference_;
};

TEST_F(ScriptServerFault, ABackendTerminatedInTheMiddleOfARun) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  const std::string database = odbc_test::FreshDatabase(server);
  odbc_test::Execute(*odbc_test::OpenServer(server, database), TablesSql());
  UseServer(odbc_test::PostgresConnectionString(server, database), server.user, server.password);
  auto admin = odbc_test::OpenServer(server);  // in another database: not terminated
  const auto terminate = [&] {
    EXPECT_EQ(odbc_test::QueryText(*admin, "SELECT count(pg_terminate_backend(pid))::int FROM pg_stat_activity"
                                           " WHERE datname = '" + database + "' AND usename = current_user"),
              "1");
  };
  for (const bool toFile : {false, true}) RunWithFault(toFile, terminate);

  // A catalog the bulk read gives up on, for an index expression longer than
  // it takes, is read a table at a time: then the fault lands between tables.
  odbc_test::Execute(*odbc_test::OpenServer(server, database),
                     "CREATE INDEX gone_long ON gone_1199 ((name || '" + std::string(9000, 'x') + "'))");
  UseServer(odbc_test::PostgresConnectionString(server, database), server.user, server.password);
  for (const bool toFile : {false, true}) RunWithFault(toFile, terminate);
}

TEST_F(ScriptServerFault, AServerStoppedInTheMiddleOfARun) {
  OwnServer own(QUILLET_TOOLS_DIR);
  QUILLET_REQUIRE_OWN_SERVER(own);
  odbc_test::Execute(*odbc_test::AsOdbc(OpenOdbc(odbc_test::StringAlias(own.ConnectionString()), own.User(), own.Password())),
                     TablesSql());
  UseServer(own.ConnectionString(), own.User(), own.Password());
  RunWithFault(false, [&] { own.Stop(); });

  // Once it is down, a run fails at logon: nothing written, the old file kept.
  WriteFile(dir / "all.sql", kOldScript);
  std::vector<std::string> arguments = arguments_;
  arguments.push_back("--output=" + (dir / "all.sql"));
  const ProcessResult r = Run(arguments, env_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(dir / "all.sql"), kOldScript);
  EXPECT_EQ(r.err.rfind("quillet-script: ", 0), 0u);
  EXPECT_NE(r.err.find("onnection"), std::string::npos) << r.err;
}

// Read a table at a time (see above), to a file: the stop lands between tables.
TEST_F(ScriptServerFault, AServerStoppedBetweenTablesOfARunToAFile) {
  OwnServer own(QUILLET_TOOLS_DIR);
  QUILLET_REQUIRE_OWN_SERVER(own);
  odbc_test::Execute(*odbc_test::AsOdbc(OpenOdbc(odbc_test::StringAlias(own.ConnectionString()), own.User(), own.Password())),
                     TablesSql() + "CREATE INDEX gone_long ON gone_1199 ((name || '" + std::string(9000, 'x') + "'));");
  UseServer(own.ConnectionString(), own.User(), own.Password());
  RunWithFault(true, [&] { own.Stop(); });
}

}  // namespace
}  // namespace quillet
