// The ODBC driver against the PostgreSQL test server through psqlODBC: data
// sources, logging on, table lists, exact names, and failures of tables and
// of the connection.
#include "OdbcTestServer.h"

#include "catalog/Catalog.h"
#include "engine/OdbcConnection.h"
#include "engine/OdbcDriver.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillet {
namespace {

using odbc_test::Execute;
using odbc_test::OpenServer;
using odbc_test::QueryText;

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Only Error is caught; another type of exception leaves the helper and fails the test by itself.
// If the action does not throw, a failure is recorded and an empty text returned. That matters for
// checks that a text is absent, which an empty message would satisfy.
std::string Message(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  ADD_FAILURE() << "no error";
  return "";
}

TEST(OdbcDataSources, ListTheTestDsnAndMakeItAnAlias) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  EXPECT_TRUE(Contains(OdbcDataSourceNames(), odbc_test::kDsn));
  // The test creates no file at this path, so the DSN among the alias names must come from the
  // ODBC data sources.
  const Engine engine(server.directory + "/no-such-alias-file.ini");
  EXPECT_TRUE(Contains(engine.AliasNames(), odbc_test::kDsn));
}

TEST(OdbcLogon, DsnWithTheRightPasswordConnects) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  auto connection = odbc_test::AsOdbc(OpenOdbc(odbc_test::DsnAlias(), server.user, server.password));
  EXPECT_TRUE(connection->IsPostgres());
  // Asking the server who is logged on shows that the user passed in was used, and not a default
  // from the data source.
  EXPECT_EQ(QueryText(*connection, "SELECT current_user"), server.user);
}

TEST(OdbcLogon, EngineConnectsThroughTheDsnAlias) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  const Engine engine(server.directory + "/no-such-alias-file.ini");
  // No alias file is written for this engine either, so the name has to be resolved through the
  // data source.
  std::unique_ptr<Connection> connection = engine.Connect("quillettest", server.user, server.password);
  EXPECT_NE(connection, nullptr);
}

TEST(OdbcLogon, WrongPasswordFailsWithTheServersMessageButNotThePassword) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  // The text is distinctive enough that finding it in a message can only mean the password was
  // copied there.
  const std::string wrong = "Wrong-Secret-4711";
  const std::string message = Message([&] { OpenOdbc(odbc_test::DsnAlias(), server.user, wrong); });
  EXPECT_NE(message.find("password authentication failed"), std::string::npos) << message;
  EXPECT_EQ(message.find(wrong), std::string::npos) << message;
  // The same through a connection string, where the password travels inside it.
  const std::string viaString = Message([&] {
    OpenOdbc(odbc_test::StringAlias(odbc_test::PostgresConnectionString(server)), server.user, wrong);
  });
  EXPECT_NE(viaString.find("password authentication failed"), std::string::npos) << viaString;
  EXPECT_EQ(viaString.find(wrong), std::string::npos) << viaString;
}

TEST(OdbcLogon, MissingCredentialsAreLeftOutAndRefusedByTheServer) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  const std::string message = Message([&] { OpenOdbc(odbc_test::DsnAlias(), "", ""); });
  EXPECT_NE(message.find("no password supplied"), std::string::npos) << message;
  // A user without a password: the password is left out, not sent empty.
  const std::string noPassword = Message([&] { OpenOdbc(odbc_test::DsnAlias(), server.user, ""); });
  EXPECT_NE(noPassword.find("no password supplied"), std::string::npos) << noPassword;
}

TEST(OdbcLogon, UnknownDsnGivesTheDriverManagersMessage) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  const std::string message =
      Message([&] { OpenOdbc(odbc_test::DsnAlias("NoSuchDsnAnywhere"), server.user, "Secret-123"); });
  // The driver manager looks the name up before a driver is loaded, so the bracketed prefix is its
  // own. Finding it shows that the diagnostic text is passed on to the caller.
  EXPECT_NE(message.find("[unixODBC][Driver Manager]Data source name not found"), std::string::npos) << message;
  EXPECT_EQ(message.find("Secret-123"), std::string::npos);
}

TEST(OdbcLogon, ConnectionStringCarriesBracesAndSemicolonsInCredentials) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  auto admin = OpenServer(server);
  struct Case {
    std::string role;
    std::string password;
  };
  // In an ODBC connection string a value with special characters stands in braces, with each "}"
  // inside doubled: pa}ss;wo{rd} is written {pa}}ss;wo{rd}}}. The second password starts with the
  // closing brace itself, the third depends on its outer spaces being kept, and the last needs no
  // quoting.
  const std::vector<Case> cases = {
      {"odbc_brace_user", "pa}ss;wo{rd}"},
      {"odbc_odd_user", "}};{"},
      {"odbc_spaced_user", " with spaces "},
      {"odbc_plain_user", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    // The role is quoted as an SQL identifier, with a double quote in it doubled. The password
    // goes into its SQL literal unchanged, so a case added above must not contain a single quote.
    std::string role = "\"";
    for (char ch : c.role) role += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    role += '"';
    // Roles belong to the whole PostgreSQL server and not to one database, so a role left by an
    // interrupted run would make CREATE ROLE fail.
    Execute(*admin, "DROP ROLE IF EXISTS " + role);
    Execute(*admin, "CREATE ROLE " + role + " LOGIN PASSWORD '" + c.password + "'");
    auto connection = odbc_test::AsOdbc(
        OpenOdbc(odbc_test::StringAlias(odbc_test::PostgresConnectionString(server)), c.role, c.password));
    EXPECT_EQ(QueryText(*connection, "SELECT current_user"), c.role);
    // The added "}x;" holds the characters that end a braced value and a keyword, so the wrong
    // password too puts the quoting to the test before the message is searched for it.
    const std::string wrong = c.password + "}x;";
    const std::string message = Message([&] {
      OpenOdbc(odbc_test::StringAlias(odbc_test::PostgresConnectionString(server)), c.role, wrong);
    });
    EXPECT_EQ(message.find(wrong), std::string::npos) << message;
    // The role owns nothing, so it can be dropped although its connection stays open until the end
    // of this pass.
    Execute(*admin, "DROP ROLE " + role);
  }
}

// A schema of the test's own with a few tables whose names trouble pattern
// arguments: "_" and "%" match any character in a pattern.
class OdbcCatalogTest : public ::testing::Test {
 protected:
  // The set-up runs before each test in a fresh database, so a test may drop or add tables without
  // changing what the next one sees. Without a server the skip returns before server_ is
  // dereferenced.
  void SetUp() override {
    server_ = odbc_test::ServerFromEnvironment();
    if (!server_) GTEST_SKIP() << "No PostgreSQL test server: run tools/test-server start DIR";
    database_ = odbc_test::FreshDatabase(*server_);
    admin_ = OpenServer(*server_, database_);
    Execute(*admin_, "CREATE SCHEMA odbc_catalog");
    Execute(*admin_, "CREATE SCHEMA \"Odbc Mixed\"");
    // The next four tables form two pairs. As a pattern "a_b" also matches axb, and "p%q" also
    // matches pxq. Their column counts differ, 2 against 4 and 1 against 2, so columns taken from
    // the wrong table, or from both, are noticed.
    Execute(*admin_, "CREATE TABLE odbc_catalog.a_b (id integer PRIMARY KEY, v varchar(10))");
    Execute(*admin_, "CREATE TABLE odbc_catalog.axb (w text, x integer, y integer, z integer)");
    Execute(*admin_, "CREATE TABLE odbc_catalog.\"p%q\" (pq integer)");
    Execute(*admin_, "CREATE TABLE odbc_catalog.pxq (px integer, py integer)");
    Execute(*admin_, "CREATE TABLE \"Odbc Mixed\".\"Mixed Table\" (\"Mixed Column\" integer)");
    // Both the table and its column have letters outside ASCII, so the name is checked on the way
    // in as an argument and on the way out as a result.
    Execute(*admin_, "CREATE TABLE odbc_catalog.\"T\u00e4st\u00e9\" (\"Gr\u00f6\u00dfe\" integer PRIMARY KEY)");
    // PostgreSQL allows a table without columns. It must be described with an empty column list
    // and not be taken for a table that does not exist.
    Execute(*admin_, "CREATE TABLE odbc_catalog.no_columns ()");
  }

  std::unique_ptr<odbc::OdbcConnection> Open(bool enableBCD = false) {
    return OpenServer(*server_, database_, enableBCD);
  }

  std::optional<odbc_test::TestServer> server_;
  std::string database_;  // the test's own
  std::unique_ptr<odbc::OdbcConnection> admin_;
};

TEST_F(OdbcCatalogTest, TableListNamesSchemaAndTable) {
  auto connection = Open();
  const std::vector<std::string> tables = connection->TableNames(false);
  for (const char* entry : {"odbc_catalog.a_b", "odbc_catalog.axb", "odbc_catalog.p%q", "odbc_catalog.pxq",
                            "Odbc Mixed.Mixed Table", "odbc_catalog.T\u00e4st\u00e9", "odbc_catalog.no_columns"})
    EXPECT_TRUE(Contains(tables, entry)) << entry;
  EXPECT_FALSE(Contains(tables, "pg_catalog.pg_class"));
  // The server's order: by schema, then by name.
  const auto at = [&](const std::string& entry) { return std::find(tables.begin(), tables.end(), entry); };
  // For a name that is not listed, the lambda gives the end of the list, which would compare as
  // later than any real place. The loop above has already checked that these entries are present.
  EXPECT_LT(at("odbc_catalog.a_b"), at("odbc_catalog.axb"));
  EXPECT_LT(at("Odbc Mixed.Mixed Table"), at("odbc_catalog.a_b"));
  EXPECT_TRUE(Contains(connection->TableNames(true), "pg_catalog.pg_class"));
}

TEST_F(OdbcCatalogTest, NamesAreExactInEveryWayOfPassingThem) {
  auto connection = Open();
  // Listing comes first so that these entries are known to the connection; splitting an unlisted
  // entry at its dot has a test of its own.
  connection->TableNames(false);
  struct Case {
    std::string entry;
    std::vector<std::string> columns;
  };
  const std::vector<Case> cases = {
      {"odbc_catalog.a_b", {"id", "v"}},
      {"odbc_catalog.axb", {"w", "x", "y", "z"}},
      {"odbc_catalog.p%q", {"pq"}},
      {"odbc_catalog.pxq", {"px", "py"}},
      {"Odbc Mixed.Mixed Table", {"Mixed Column"}},
      {"odbc_catalog.T\u00e4st\u00e9", {"Gr\u00f6\u00dfe"}},
      {"odbc_catalog.no_columns", {}},
  };
  odbc::NameArguments escaped;
  escaped.escape = "\\";
  // As identifiers the names take another route: "_" and "%" are ordinary characters, but ODBC
  // ignores the case of an identifier that is not quoted. The mixed-case entries have to come
  // through that unchanged.
  odbc::NameArguments identifiers;
  identifiers.identifiers = true;
  // This is taken before SetNames is first called, so it holds the connection's own choice and not
  // one set by the loop.
  const odbc::NameArguments probed = connection->Names();
  EXPECT_EQ(probed.escape, "\\");
  for (const odbc::NameArguments& names : {probed, escaped, identifiers}) {
    connection->SetNames(names);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.entry + (names.identifiers ? " as identifiers" : " as escaped patterns"));
      const TableDescription table = connection->DescribeTable(c.entry);
      std::vector<std::string> names_;
      for (const ColumnDescription& column : table.columns) names_.push_back(column.name);
      EXPECT_EQ(names_, c.columns);
    }
  }
}

TEST_F(OdbcCatalogTest, AnUnlistedEntryIsSplitAtItsFirstDot) {
  auto connection = Open();
  // Never listed: the first "." separates schema and table.
  EXPECT_EQ(connection->DescribeTable("odbc_catalog.a_b").columns.size(), 2u);
  // The schema is "Odbc Mixed" and the table "Mixed Table"; the spaces play no part in the split.
  EXPECT_EQ(connection->DescribeTable("Odbc Mixed.Mixed Table").columns.size(), 1u);
  // No schema at all: the driver's own search path decides.
  Execute(*admin_, "DROP TABLE IF EXISTS public.odbc_unqualified");
  // PostgreSQL's default search path includes public, so the bare name can be found there.
  Execute(*admin_, "CREATE TABLE public.odbc_unqualified (one integer, two integer)");
  EXPECT_EQ(connection->DescribeTable("odbc_unqualified").columns.size(), 2u);
}

TEST_F(OdbcCatalogTest, VanishedTableFailsAtItsPlaceWithOrWithoutPrefetch) {
  for (bool prefetch : {false, true}) {
    SCOPED_TRACE(prefetch ? "prefetched" : "one by one");
    Execute(*admin_, "DROP TABLE IF EXISTS odbc_catalog.vanishing");
    Execute(*admin_, "CREATE TABLE odbc_catalog.vanishing (id integer)");
    // Each pass opens a new connection, so rows prefetched or names listed in one pass cannot
    // answer for the other.
    auto connection = Open();
    const std::vector<std::string> tables = connection->TableNames(false);
    ASSERT_TRUE(Contains(tables, "odbc_catalog.vanishing"));
    Execute(*admin_, "DROP TABLE odbc_catalog.vanishing");
    const std::vector<std::string> run = {"odbc_catalog.a_b", "odbc_catalog.vanishing", "odbc_catalog.axb"};
    // The prefetch covers a table that is already gone and must not throw for it. The error waits
    // until that entry is described, so the entries before and after it still get their 2 and 4
    // columns.
    if (prefetch) connection->Prefetch(run);
    EXPECT_EQ(connection->DescribeTable(run[0]).columns.size(), 2u);
    EXPECT_EQ(Message([&] { connection->DescribeTable(run[1]); }), "Table does not exist: odbc_catalog.vanishing");
    EXPECT_EQ(connection->DescribeTable(run[2]).columns.size(), 4u);
  }
  auto connection = Open();
  // This name was neither listed nor prefetched, and the message is the same as for a table that
  // vanished after being listed.
  EXPECT_EQ(Message([&] { connection->DescribeTable("odbc_catalog.never_was"); }),
            "Table does not exist: odbc_catalog.never_was");
}

TEST_F(OdbcCatalogTest, ServerGoingAwayMidRunIsAnErrorNotACrash) {
  for (bool prefetch : {false, true}) {
    SCOPED_TRACE(prefetch ? "prefetched" : "one by one");
    auto connection = Open();
    const std::vector<std::string> tables = connection->TableNames(false);
    EXPECT_EQ(connection->DescribeTable("odbc_catalog.a_b").columns.size(), 2u);
    // The process number must come from the connection under test, since it is that session the
    // admin connection ends. The cast to int makes the boolean answer arrive as "1".
    const std::string pid = QueryText(*connection, "SELECT pg_backend_pid()");
    EXPECT_EQ(QueryText(*admin_, "SELECT pg_terminate_backend(" + pid + ")::int"), "1");
    // The list was read while the session was alive. Prefetching over the dead connection must not
    // throw, as nothing here catches it; the failure has to appear when a table is described.
    if (prefetch) connection->Prefetch(tables);
    const std::string message = Message([&] { connection->DescribeTable("odbc_catalog.axb"); });
    EXPECT_FALSE(message.empty());
    // A lost connection can look like a catalog with no rows, so it must not be reported as a
    // missing table.
    EXPECT_EQ(message.find("Table does not exist"), std::string::npos) << message;
    // Every later call fails the same way.
    EXPECT_THROW(connection->DescribeTable("odbc_catalog.a_b"), Error);
    EXPECT_THROW(connection->TableNames(false), Error);
  }
}

TEST_F(OdbcCatalogTest, CatalogListFiltersThroughThePattern) {
  auto connection = Open();
  std::vector<std::string> list;
  // The "*" stands for the rest of the name, so of the tables set up only a_b and axb match, and
  // they keep the order of the listing.
  GetTableNames(*connection, "odbc_catalog.a*", true, false, list);
  EXPECT_EQ(list, (std::vector<std::string>{"odbc_catalog.a_b", "odbc_catalog.axb"}));
}

}  // namespace
}  // namespace quillet
