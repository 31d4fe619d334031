// The shared schema through the ODBC driver: against PostgreSQL through
// psqlODBC, table by table and with the bulk read, and against a SQLite file
// through SQLite's ODBC driver. One test body, parameterised on the backend.
#include "OdbcTestServer.h"
#include "SharedCatalogTests.h"
#include "engine/TableEntry.h"

#include "catalog/Catalog.h"
#include "engine/OdbcConnection.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

namespace quillet::shared_schema {

void PrintTo(const CatalogBackend& backend, std::ostream* out) { *out << backend.name; }

namespace {

using odbc_test::Execute;

// A generation run as it goes: the list first; when the first table is
// described, every listed table is prefetched, as a run does at its start.
class PrefetchingConnection : public Connection {
 public:
  explicit PrefetchingConnection(std::unique_ptr<odbc::OdbcConnection> inner) : inner_(std::move(inner)) {}
  std::vector<std::string> TableNames(bool systemTables) override {
    listed_ = inner_->TableNames(systemTables);
    return listed_;
  }
  TableDescription DescribeTable(const std::string& entry) override {
    if (!started_) {
      inner_->Prefetch(listed_);
      started_ = true;
    }
    const bool listed = std::find(listed_.begin(), listed_.end(), entry) != listed_.end();
    if (listed && !inner_->PrefetchedRows(entry)) {
      // Only a table that is gone by now may be missing from the bulk read.
      TableDescription table = inner_->DescribeTable(entry);
      ADD_FAILURE() << entry << " not read in bulk";
      return table;
    }
    return inner_->DescribeTable(entry);
  }

 private:
  std::unique_ptr<odbc::OdbcConnection> inner_;
  std::vector<std::string> listed_;
  bool started_ = false;
};

CatalogBackend PostgresBackend(bool prefetch) {
  auto database = std::make_shared<std::string>();
  CatalogBackend backend;
  backend.name = prefetch ? "PostgresBulk" : "Postgres";
  backend.open = [database, prefetch](const std::vector<std::string>& statements,
                                      bool enableBCD) -> std::unique_ptr<Connection> {
    const std::optional<odbc_test::TestServer> server = odbc_test::ServerFromEnvironment();
    if (!server) throw Error("no test server");
    *database = odbc_test::FreshDatabase(*server);
    {
      auto maker = odbc_test::OpenServer(*server, *database);
      for (const std::string& statement : statements) Execute(*maker, statement);
    }
    auto connection = odbc_test::OpenServer(*server, *database, enableBCD);
    if (prefetch) return std::make_unique<PrefetchingConnection>(std::move(connection));
    return connection;
  };
  backend.execute = [database](const std::string& sql) {
    auto connection = odbc_test::OpenServer(*odbc_test::ServerFromEnvironment(), *database);
    Execute(*connection, sql);
  };
  backend.entry = [](const std::string& table) { return TableEntryText("public", table); };
  backend.unavailable = [] {
    return odbc_test::ServerFromEnvironment() ? std::string()
                                               : std::string("No PostgreSQL test server: run tools/test-server start DIR");
  };
  return backend;
}

// A SQLite file through SQLite's own ODBC driver.
CatalogBackend SqliteOdbcBackend() {
  auto path = std::make_shared<std::string>();
  CatalogBackend backend;
  backend.name = "SqliteOdbc";
  const auto connect = [path](bool enableBCD) {
    return odbc_test::AsOdbc(OpenOdbc(odbc_test::StringAlias("Driver=SQLite3;Database=" + *path, enableBCD), "", ""));
  };
  backend.open = [path, connect](const std::vector<std::string>& statements,
                                 bool enableBCD) -> std::unique_ptr<Connection> {
    static const quillet::testing::TempDir scratch;  // removed at exit with every file in it
    *path = scratch / (odbc_test::PerTestName() + ".db");
    std::filesystem::remove(*path);
    {
      auto maker = connect(false);
      for (const std::string& statement : statements) Execute(*maker, statement);
    }
    return connect(enableBCD);
  };
  backend.execute = [connect](const std::string& sql) { Execute(*connect(false), sql); };
  backend.entry = [](const std::string& table) { return TableEntryText(std::nullopt, table); };
  return backend;
}

class OdbcPostgresSharedCatalogTest : public SharedCatalogTest {};

TEST_P(OdbcPostgresSharedCatalogTest, PrimaryIndexKeepsTheServersName) {
  std::unique_ptr<Connection> connection = Open();
  std::vector<std::string> list;
  GetTableNames(*connection, "*.*", true, false, list);
  const TableDefinitions line = LoadTable(*connection, EntryFor("OrderLine"));
  ASSERT_FALSE(line.IndexDefs.empty());
  EXPECT_EQ(line.IndexDefs[0].Name, "OrderLine_pkey");
  EXPECT_EQ(line.IndexDefs[0].Fields, (std::vector<std::string>{"OrderID", "LineNo"}));
}

// SQLite's ODBC driver describes the shared schema alike but for two things
// it does not report: ASC_OR_DESC is always "A", and an expression key's
// COLUMN_NAME is null. Everything else must match.
class OdbcSqliteSharedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!odbc_test::ServerFromEnvironment())
      GTEST_SKIP() << "No test ODBC configuration (ODBCSYSINI): run tools/test-server start DIR";
  }
  CatalogBackend backend_ = SqliteOdbcBackend();
};

TEST_F(OdbcSqliteSharedTest, RecordsMatchWhereTheDriverDescribesAlike) {
  for (bool enableBCD : {false, true}) {
    SCOPED_TRACE(enableBCD ? "EnableBCD=1" : "EnableBCD=0");
    std::unique_ptr<Connection> connection = backend_.open(Statements(), enableBCD);
    // Listed first without BCD; never listed with it.
    std::vector<std::string> list;
    if (!enableBCD) GetTableNames(*connection, "*.*", true, false, list);
    for (ExpectedTable table : ExpectedTables(enableBCD)) {
      const TableDefinitions actual = LoadTable(*connection, backend_.entry(table.name));
      if (table.name != "Contact") {
        ExpectRecords(actual, table);
        continue;
      }
      for (TIndexDef& index : table.indexes)
        if (index.Name == "ix_Contact_Name") index.Options = 0;  // no "D" from this driver
      EXPECT_EQ(Describe(actual.FieldDefs), Describe(table.fields));
      std::vector<std::string> got = Describe(actual.IndexDefs), want = Describe(table.indexes);
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want);
    }
  }
}

TEST_F(OdbcSqliteSharedTest, ListsEveryTableByItsNameAlone) {
  std::unique_ptr<Connection> connection = backend_.open(Statements(), false);
  std::vector<std::string> list{"left over"};
  GetTableNames(*connection, "*.*", true, false, list);
  std::vector<std::string> want;
  for (const ExpectedTable& table : ExpectedTables()) want.push_back(TableEntryText(std::nullopt, table.name));
  std::sort(list.begin(), list.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(list, want);
}

TEST_F(OdbcSqliteSharedTest, MissingTablesFailAndNothingIsPrefetched) {
  std::unique_ptr<Connection> connection = backend_.open(Statements(), false);
  std::vector<std::string> list;
  GetTableNames(*connection, "*.*", true, false, list);
  connection->Prefetch(list);  // not PostgreSQL: every table is read on its own
  EXPECT_EQ(dynamic_cast<odbc::OdbcConnection&>(*connection).PrefetchedRows("Customer"), nullptr);
  backend_.execute(R"(DROP TABLE "AuditLog")");
  EXPECT_THROW(LoadTable(*connection, "AuditLog"), Error);
  EXPECT_THROW(LoadTable(*connection, "NoSuchTable"), Error);
  ExpectRecords(LoadTable(*connection, "Customer"), ExpectedTables()[0]);
}

}  // namespace

// The shared suite through psqlODBC, table by table and with the bulk read.
INSTANTIATE_TEST_SUITE_P(Odbc, SharedCatalogTest, ::testing::Values(PostgresBackend(false), PostgresBackend(true)),
                         BackendName);
INSTANTIATE_TEST_SUITE_P(Odbc, OdbcPostgresSharedCatalogTest,
                         ::testing::Values(PostgresBackend(false), PostgresBackend(true)), BackendName);

}  // namespace quillet::shared_schema
