// The bulk read of SQL Server's catalog views, tested on a double of those
// views made in the PostgreSQL test server (see SqlServerCatalogDouble.h for
// what that proves and what it does not): every described table gets the
// records, findings and script it must, the columns the server fills left
// out with their finding, and a table PostgreSQL holds alike gets what the
// per-table path gives it; the columns of SQL Server 2016 are read only
// where the views have them; a refused read leaves every table to the
// per-table path and says so; the statements parse as Transact-SQL.
#include "OdbcTestServer.h"
#include "SqlServerCatalogDouble.h"

#include "catalog/Catalog.h"
#include "catalog/DefinitionRules.h"
#include "engine/BulkCatalog.h"
#include "engine/SqlServerCatalog.h"
#include "generator/Findings.h"
#include "generator/ProcedureScript.h"
#include "generator/TypeText.h"
#include "support/Process.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using odbc_test::Execute;
using odbc_test::OpenServer;

TEST(BulkCatalogChoice, FollowsTheDbmsNameExactly) {
  const struct {
    const char* dbms;
    odbc::BulkCatalog catalog;
  } cases[] = {
      {"Microsoft SQL Server", odbc::BulkCatalog::SqlServer},  // msodbcsql and FreeTDS alike
      {"PostgreSQL", odbc::BulkCatalog::Postgres},
      {"SQLite", odbc::BulkCatalog::None},
      {"microsoft sql server", odbc::BulkCatalog::None},
      {"Microsoft SQL Server ", odbc::BulkCatalog::None},
      {"SQL Server", odbc::BulkCatalog::None},  // Sybase through FreeTDS: other catalog views
      {"", odbc::BulkCatalog::None},
  };
  for (const auto& c : cases) EXPECT_EQ(odbc::BulkCatalogFor(c.dbms), c.catalog) << '"' << c.dbms << '"';
}

// What one table must give: its fields with their type texts, its indexes,
// the columns left out with the type their finding tells.
struct TableCase {
  const char* entry;
  const char* fields;
  const char* indexes;
  const char* leftOut;
  bool modernOnly;      // only on SQL Server 2016 and later
  bool pgEquivalent;    // PostgreSQL holds the table alike (EquivalentTables)
};

const TableCase kTables[] = {
    {"sales.Customer", "CustomerID int, Name nvarchar(100), Phone nvarchar(20), Notes ntext, Balance numeric(28,4)",
     "PK_Customer primary unique (CustomerID)", "", false, false},
    {"sales.OrderLine", "LineNo int, OrderID int, ProductCode varchar(10), Quantity smallint, UnitPrice numeric(28,4)",
     "PK_OrderLine primary unique (OrderID;LineNo) IX_OrderLine_Product descending (ProductCode;OrderID)",
     "LineTotal (decimal, computed); RowVer (timestamp, filled by the server)", false, true},
    {"hr.Employee", "EmployeeID int, LastName varchar(50), HireDate date, Salary numeric(28,4), ManagerID int",
     "PK_Employee primary unique (EmployeeID)", "", false, true},
    {"hr.Timesheet", "EmployeeID int, WorkDate date, Hours numeric(28,4)", "PK_Timesheet primary unique (EmployeeID;WorkDate)",
     "", false, true},
    {"dbo.Document", "DocID uniqueidentifier, Title nvarchar(10), Body ntext, Created varchar(34)",
     "PK_Document primary unique (DocID)", "Shape (geometry)", false, false},
    // Every other system type, and a heap without any index.
    {"dbo.Misc",
     "Flag smallint, Tiny smallint, Big bigint, Ratio numeric(28,4), Small numeric(28,4), Code varchar(3), Hash "
     "binary(16), Blob image, Bits varbinary(50), Legacy text, Picture image, At time, Owner nvarchar(128), Stamp "
     "datetime, Wide ntext, Long text",
     "", "Doc (xml)", false, false},
    {"dbo.Price", "ProductCode varchar(10), Amount money", "PK_Price primary unique (ProductCode)",
     "ValidFrom (datetime2, generated always as row start); ValidTo (datetime2, generated always as row end)", true,
     false},
    {"dbo.PriceHistory", "", "ix_PriceHistory (ValidTo;ValidFrom)",
     "ProductCode (varchar, written by the server as the history of dbo.Price); Amount (money, written by the "
     "server as the history of dbo.Price); ValidFrom (datetime2, written by the server as the history of "
     "dbo.Price); ValidTo (datetime2, written by the server as the history of dbo.Price)",
     true, false},
};

std::string Fields(const TableDefinitions& table) {
  std::string text;
  for (const TFieldDef& field : table.FieldDefs)
    text += (text.empty() ? "" : ", ") + field.Name + " " + FieldTypeText(field);
  return text;
}

std::string Indexes(const TableDefinitions& table) {
  std::string text;
  for (const TIndexDef& index : table.IndexDefs)
    text += (text.empty() ? "" : " ") + index.Name + (index.Has(ixPrimary) ? " primary" : "") +
            (index.Has(ixUnique) ? " unique" : "") + (index.Has(ixDescending) ? " descending" : "") + " (" +
            FieldsText(index) + ")";
  return text;
}

std::string LeftOut(const TableDefinitions& table) {
  std::string text;
  for (const UndescribedColumn& column : table.Undescribed)
    text += (text.empty() ? "" : "; ") + column.Name + " (" + column.ServerType + ")";
  return text;
}

std::string Script(const TableDefinitions& table) {
  TextScript script;
  WriteProcedureBlock(script, table, ProcedureOptions{}, "public");
  return script.Text();
}

// The findings' messages, those about columns left out apart.
std::vector<std::string> Findings(const std::string& entry, const TableDefinitions& table, bool leftOut) {
  std::vector<std::string> messages;
  for (const Finding& finding : FindProblems(entry, table, ProcedureOptions{}))
    if ((finding.kind == FindingKind::UndescribedColumn) == leftOut) messages.push_back(finding.message);
  return messages;
}

TableDefinitions Definitions(const odbc::CatalogRows& rows, const odbc::TableIdentity& identity) {
  TableDescription description = odbc::DescribeRows(rows, false);
  description.owner = identity.schema.value_or("");
  description.table = identity.table;
  return LoadDefinitions(description);
}

class SqlServerCatalogOnDouble : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    server_ = odbc_test::ServerFromEnvironment();
    if (!server_) GTEST_SKIP() << "No PostgreSQL test server: run tools/test-server start DIR";
    database_ = odbc_test::FreshDatabase(*server_);
    connection_ = OpenServer(*server_, database_);
    for (const std::string& statement : sqlserver_double::CatalogDouble(Modern())) Execute(*connection_, statement);
    for (const std::string& statement : sqlserver_double::EquivalentTables()) Execute(*connection_, statement);
  }

  bool Modern() const { return GetParam(); }

  std::vector<odbc::TableIdentity> Identities() const {
    std::vector<odbc::TableIdentity> identities;
    for (const TableCase& table : kTables) identities.push_back(connection_->IdentityOf(table.entry));
    identities.push_back(connection_->IdentityOf("dbo.sysdiagrams_shipped"));  // not a user table
    identities.push_back(connection_->IdentityOf("dbo.Nowhere"));
    return identities;
  }

  std::optional<odbc_test::TestServer> server_;
  std::string database_;
  std::unique_ptr<odbc::OdbcConnection> connection_;
};

TEST_P(SqlServerCatalogOnDouble, ReadsTheNewerColumnsOnlyWhereTheViewsHaveThem) {
  const odbc::SqlServerCatalogColumns has = odbc::ProbeSqlServerCatalog(connection_->Native());
  EXPECT_EQ(has.generatedAlwaysType, Modern());
  EXPECT_EQ(has.temporalType, Modern());
  for (const std::string& statement : odbc::SqlServerReadStatements(has)) {
    EXPECT_EQ(statement.find("generated_always_type") != std::string::npos && !has.generatedAlwaysType, false);
    EXPECT_EQ(statement.find("temporal_type") != std::string::npos && !has.temporalType, false);
  }
  // The read itself runs on either: a statement naming a column the views
  // lack would fail here.
  EXPECT_NO_THROW(odbc::ReadSqlServerCatalog(connection_->Native(), Identities()));
}

TEST_P(SqlServerCatalogOnDouble, GivesEveryTableItsRecordsFindingsAndScript) {
  const std::vector<odbc::TableIdentity> identities = Identities();
  const auto rows = odbc::ReadSqlServerCatalog(connection_->Native(), identities);
  EXPECT_EQ(rows.count({"dbo", "sysdiagrams_shipped"}), 0u);
  EXPECT_EQ(rows.count({"dbo", "Nowhere"}), 0u);
  std::size_t expected = 0;
  for (std::size_t i = 0; i < std::size(kTables); ++i) {
    const TableCase& c = kTables[i];
    SCOPED_TRACE(c.entry);
    auto found = rows.find({*identities[i].schema, identities[i].table});
    if (c.modernOnly && !Modern()) {
      EXPECT_EQ(found, rows.end());
      continue;
    }
    ++expected;
    ASSERT_NE(found, rows.end());
    const TableDefinitions table = Definitions(found->second, identities[i]);
    EXPECT_EQ(Fields(table), c.fields);
    EXPECT_EQ(Indexes(table), c.indexes);
    EXPECT_EQ(LeftOut(table), c.leftOut);
    // Each column left out has its finding, in column order.
    const std::vector<std::string> leftOut = Findings(c.entry, table, true);
    ASSERT_EQ(leftOut.size(), table.Undescribed.size());
    for (std::size_t k = 0; k < leftOut.size(); ++k)
      EXPECT_EQ(leftOut[k], std::string(c.entry) + ": column " + table.Undescribed[k].Name + " (" +
                                table.Undescribed[k].ServerType +
                                ") has no parameter type and is left out of the procedures");
    const std::string script = Script(table);
    for (const UndescribedColumn& column : table.Undescribed)
      EXPECT_EQ(script.find("@" + column.Name), std::string::npos) << "a parameter for " << column.Name;

    if (!c.pgEquivalent) continue;
    // The same table read table by table through psqlODBC from PostgreSQL.
    const TableDefinitions direct = LoadTable(*connection_, c.entry);
    EXPECT_EQ(Fields(direct), Fields(table));
    EXPECT_EQ(Indexes(direct), Indexes(table));
    EXPECT_EQ(Script(direct), script);
    EXPECT_EQ(Findings(c.entry, direct, false), Findings(c.entry, table, false));
    EXPECT_EQ(LeftOut(direct), "");
  }
  EXPECT_EQ(rows.size(), expected);
}

TEST_P(SqlServerCatalogOnDouble, TheHistoryTableIsListedWithFindings) {
  const odbc::TableIdentity identity = connection_->IdentityOf("dbo.PriceHistory");
  const auto rows = odbc::ReadSqlServerCatalog(connection_->Native(), {identity});
  if (!Modern()) {
    EXPECT_TRUE(rows.empty()) << "no system-versioned tables before SQL Server 2016";
    return;
  }
  ASSERT_EQ(rows.size(), 1u);
  const TableDefinitions table = Definitions(rows.begin()->second, identity);
  const std::vector<Finding> findings = FindProblems("dbo.PriceHistory", table, ProcedureOptions{});
  ASSERT_GE(findings.size(), 2u);
  EXPECT_EQ(findings[0].kind, FindingKind::NoPrimaryKey);
  EXPECT_EQ(findings[1].message,
            "dbo.PriceHistory: no column has a parameter type \u2014 the procedures will not compile");
}

INSTANTIATE_TEST_SUITE_P(Servers, SqlServerCatalogOnDouble, ::testing::Values(true, false),
                         [](const auto& instance) { return instance.param ? "Since2016" : "Before2016"; });

// A login that may not read the catalog views: the bulk read gives nothing
// and says so, and every table is then read through the catalog functions.
TEST(SqlServerCatalogRefused, LeavesEveryTableToThePerTablePathAndSaysSo) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  const std::string database = odbc_test::FreshDatabase(server);
  const std::string role = odbc_test::PerTestName();
  {
    auto admin = OpenServer(server, database);
    for (const std::string& statement : sqlserver_double::CatalogDouble(true)) Execute(*admin, statement);
    for (const std::string& statement : sqlserver_double::EquivalentTables()) Execute(*admin, statement);
    Execute(*admin, "DROP ROLE IF EXISTS " + role);
    Execute(*admin, "CREATE ROLE " + role + " LOGIN PASSWORD 'refused-" + role + "'");
    Execute(*admin, "GRANT USAGE ON SCHEMA sys, hr, sales TO " + role);
    Execute(*admin, "GRANT SELECT ON ALL TABLES IN SCHEMA sys, hr, sales TO " + role);
    Execute(*admin, "REVOKE SELECT ON sys.columns FROM " + role);
  }
  auto connection = odbc_test::AsOdbc(OpenOdbc(
      odbc_test::StringAlias(odbc_test::PostgresConnectionString(server, database)), role, "refused-" + role));
  const std::vector<std::pair<std::string, odbc::TableIdentity>> entries = {
      {"hr.Employee", connection->IdentityOf("hr.Employee")}, {"sales.Customer", connection->IdentityOf("sales.Customer")}};
  const odbc::BulkRead read =
      odbc::ReadInBulk(connection->Native(), odbc::BulkCatalog::SqlServer, connection->Names(), entries);
  EXPECT_TRUE(read.rows.empty());
  EXPECT_NE(read.note.find("catalog views could not be read in bulk"), std::string::npos) << read.note;
  EXPECT_NE(read.note.find("permission denied"), std::string::npos) << read.note;
  EXPECT_EQ(read.note.find('\n'), std::string::npos) << "one line";
  // The per-table path still reads the table.
  EXPECT_EQ(Fields(LoadTable(*connection, "hr.Employee")),
            "EmployeeID int, LastName varchar(50), HireDate date, Salary numeric(28,4), ManagerID int");
  // The database and the role stay for the throw-away server to end: the
  // next run of the test drops both first.
}

// The statements sent parse as Transact-SQL, on servers before 2016 and since.
TEST(SqlServerCatalogStatements, ParseAsTransactSql) {
  std::string script;
  for (bool modern : {false, true}) {
    const std::vector<std::string> statements = odbc::SqlServerReadStatements({modern, modern});
    for (const std::string& statement : statements) script += statement + "\ngo\n";
  }
  script += odbc::SqlServerProbeStatement() + "\ngo\n";
  const testing::TempDir dir;
  testing::WriteFile(dir / "catalog.sql", script);
  const testing::ProcessResult r = testing::RunProcess(QUILLET_CHECK_TSQL, {dir / "catalog.sql"});
  if (r.status == 77) GTEST_SKIP() << "the T-SQL parser is not installed: run tools/install-deps --tests";
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
}  // namespace quillet
