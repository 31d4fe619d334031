// The bulk read of a PostgreSQL catalog gives every table exactly the rows,
// and so the description, that the ODBC catalog functions give it.
#include "OdbcTestServer.h"

#include "catalog/DefinitionRules.h"
#include "engine/OdbcConnection.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillet {
namespace {

using odbc_test::Execute;
using odbc_test::OpenServer;

// Rows are written in the order they were read, so two reads that hold the same rows in a
// different order give different texts. In a failed comparison the text also shows which row
// differs.
std::string Dump(const odbc::CatalogRows& rows) {
  std::ostringstream out;
  // A column without an ODBC type code prints as -999, so a code that only one of the two reads
  // supplies shows up as a difference.
  for (const ServerColumn& c : rows.columns)
    out << "column " << c.name << " type " << c.typeName << " data " << c.odbcDataType.value_or(-999) << " size "
        << c.columnSize << " digits " << c.decimalDigits << "\n";
  for (const odbc::StatisticsRow& s : rows.statistics)
    out << "index " << s.indexName << " nonunique " << s.nonUnique << " #" << s.ordinal << " " << s.columnName << " "
        << s.ascOrDesc << "\n";
  for (const odbc::PrimaryKeyRow& k : rows.primaryKey)
    out << "key " << k.columnName << " #" << k.keySeq << " " << k.pkName << "\n";
  return out.str();
}

// Unlike the dump of the rows, this one shows what was made of them: column kinds as plain
// numbers, and for each index the flags that are set and its keys as position:name, such as
// "2:OrderID".
std::string Dump(const TableDescription& table) {
  std::ostringstream out;
  for (const ColumnDescription& c : table.columns)
    out << "column " << c.name << " kind " << static_cast<int>(c.kind) << "/" << static_cast<int>(c.subKind) << " "
        << c.units1 << "," << c.units2 << " length " << c.length << " " << c.serverType << "\n";
  for (const IndexDescription& i : table.indexes) {
    out << "index " << i.name << (i.primary ? " primary" : "") << (i.unique ? " unique" : "")
        << (i.descending ? " descending" : "") << (i.expression ? " expression " + i.keyExpression : "") << " keys";
    for (const IndexKeyColumn& k : i.keys) out << " " << k.position << ":" << k.name;
    out << "\n";
  }
  return out.str();
}

// Every column type psqlODBC describes in its own way, and every kind of
// index and key the two reads must agree on.
const std::vector<std::string>& Schema() {
  // The statements are run from top to bottom, so the domain comes before the table that uses it
  // and each index after its table. Dropping c_character leaves a gap in PostgreSQL's attribute
  // numbers, since later columns keep theirs; a read that takes the attribute number for the
  // column's place would go wrong from there on. The primary key (c_int4, c_int2) also runs
  // against the column order. A table or view added here changes the count of 11 entries that the
  // first test expects.
  static const std::vector<std::string> statements = {
      "CREATE DOMAIN odbc_bulk.positive AS integer CHECK (VALUE > 0)",
      "CREATE TABLE odbc_bulk.every_type (c_char char(5), c_varchar varchar(40), c_varchar_nolen varchar,"
      " c_text text, c_character character, c_int2 smallint, c_int4 integer, c_int8 bigint, c_serial serial,"
      " c_bigserial bigserial, c_identity integer GENERATED ALWAYS AS IDENTITY, c_bool boolean, c_real real,"
      " c_double double precision, c_money money, c_numeric numeric(10,2), c_numeric_nolen numeric,"
      " c_decimal decimal(5), c_date date, c_time time, c_timetz time with time zone, c_timestamp timestamp,"
      " c_timestamptz timestamptz, c_timestamp0 timestamp(0), c_interval interval, c_bytea bytea, c_uuid uuid,"
      " c_xml xml, c_json json, c_jsonb jsonb, c_array integer[], c_domain odbc_bulk.positive, c_bit bit(3),"
      " c_varbit varbit(5), c_inet inet, c_name name, c_oid oid, c_char1 \"char\", c_long varchar(9000),"
      " c_generated integer GENERATED ALWAYS AS (c_int4 * 2) STORED, c_notnull varchar(40) NOT NULL,"
      " PRIMARY KEY (c_int4, c_int2))",
      "ALTER TABLE odbc_bulk.every_type DROP COLUMN c_character",
      "CREATE UNIQUE INDEX every_type_unique ON odbc_bulk.every_type (c_varchar DESC, c_char)",
      "CREATE INDEX every_type_expression ON odbc_bulk.every_type (lower(c_text), c_int8)",
      "CREATE INDEX every_type_partial ON odbc_bulk.every_type (c_date) WHERE c_bool",
      "CREATE INDEX every_type_include ON odbc_bulk.every_type (c_uuid) INCLUDE (c_real, c_double)",
      "CREATE INDEX \"Every Type Hash\" ON odbc_bulk.every_type USING hash (c_name)",
      // A primary key whose constraint is named, in key order unlike column order.
      "CREATE TABLE odbc_bulk.\"Order Line\" (\"LineNo\" integer, \"OrderID\" integer, qty smallint,"
      " CONSTRAINT order_line_key PRIMARY KEY (\"OrderID\", \"LineNo\"))",
      // No primary key, only unique indexes.
      "CREATE TABLE odbc_bulk.uniques_only (a integer NOT NULL, b integer, UNIQUE (a))",
      "CREATE UNIQUE INDEX uniques_only_b ON odbc_bulk.uniques_only (b DESC NULLS LAST)",
      // No index at all, and no column at all.
      "CREATE TABLE odbc_bulk.no_index (x varchar(3), y numeric(38,10))",
      "CREATE TABLE odbc_bulk.no_columns ()",
      // psqlODBC takes an index named "<table>_pkey" for a primary key, even
      // one that belongs to another table of the schema.
      "CREATE TABLE odbc_bulk.old_style (k integer, v text)",
      "CREATE UNIQUE INDEX old_style_pkey ON odbc_bulk.old_style (k)",
      "CREATE TABLE odbc_bulk.borrower (n integer)",
      "CREATE TABLE odbc_bulk.lender (m integer, o integer)",
      "CREATE UNIQUE INDEX borrower_pkey ON odbc_bulk.lender (o, m)",
      // Names that trouble patterns, case and quoting.
      "CREATE TABLE odbc_bulk.\"Mixed_%Name\" (\"Key\" integer PRIMARY KEY, \"q\"\"t\" text)",
      "CREATE TABLE odbc_bulk.\"Mixed%_Name\" (other integer)",
      "CREATE MATERIALIZED VIEW odbc_bulk.a_view AS SELECT 1 AS one",
  };
  return statements;
}

// Each test builds the whole schema in a database of its own. The admin connection does the
// set-up, and the tests open further connections for the reads they check, so no prefetched rows
// or listed names carry over from one to another.
class OdbcBulkReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = odbc_test::ServerFromEnvironment();
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so server_ is not
    // dereferenced while it is empty.
    if (!server_) GTEST_SKIP() << "No PostgreSQL test server: run tools/test-server start DIR";
    database_ = odbc_test::FreshDatabase(*server_);
    admin_ = OpenServer(*server_, database_);
    // The statements name odbc_bulk in full, so the schema has to exist before the first of them
    // runs.
    Execute(*admin_, "CREATE SCHEMA odbc_bulk");
    for (const std::string& statement : Schema()) Execute(*admin_, statement);
  }

  // The schema's entries in listing order.
  static std::vector<std::string> Entries(odbc::OdbcConnection& connection) {
    // Comparing rfind at position 0 with 0 is a test for the prefix. It leaves out entries of
    // other schemas, so the counts depend on the statements above alone.
    std::vector<std::string> entries;
    for (const std::string& entry : connection.TableNames(false))
      if (entry.rfind("odbc_bulk.", 0) == 0) entries.push_back(entry);
    return entries;
  }

  std::unique_ptr<odbc::OdbcConnection> Open(bool enableBCD = false) {
    return OpenServer(*server_, database_, enableBCD);
  }

  std::optional<odbc_test::TestServer> server_;
  std::string database_;  // the test's own
  std::unique_ptr<odbc::OdbcConnection> admin_;
};

TEST_F(OdbcBulkReadTest, RowsAndDescriptionsAreTheSameEitherWay) {
  // Two connections are used because this one never prefetches: what it reads is the reference for
  // the other. With one connection, rows already prefetched could answer both sides of a
  // comparison.
  auto single = Open();
  auto bulk = Open();
  const std::vector<std::string> entries = Entries(*single);
  // Ten tables and the materialized view make 11. The check is fatal, as a short list would let
  // the loop below pass without covering the schema.
  ASSERT_EQ(entries.size(), 11u) << testing::PrintToString(entries);
  ASSERT_EQ(Entries(*bulk), entries);

  bulk->Prefetch(entries);
  for (const std::string& entry : entries) {
    SCOPED_TRACE(entry);
    // The pointer is read only before DescribeTable is called on the same connection, because
    // after that call the rows are no longer held, as the last check of the loop shows.
    const odbc::CatalogRows* prefetched = bulk->PrefetchedRows(entry);
    ASSERT_NE(prefetched, nullptr) << "not read in bulk";
    const odbc::CatalogRows direct = single->ReadRows(entry);
    // The texts are compared for a readable message. The equality check after it covers the rows
    // themselves, so the result does not rest on Dump printing every field.
    EXPECT_EQ(Dump(*prefetched), Dump(direct));
    EXPECT_TRUE(*prefetched == direct);
    // The bulk side is described from its prefetched rows and the other side from a read of its
    // own, so this compares the two complete paths and not just the rows.
    EXPECT_EQ(Dump(bulk->DescribeTable(entry)), Dump(single->DescribeTable(entry)));
    // Served once: the next request reads afresh.
    EXPECT_EQ(bulk->PrefetchedRows(entry), nullptr);
  }
}

// Two reads can agree and still both miss a case. This test pins the descriptions themselves, so
// the schema is known to produce primary, unique, descending and expression indexes as well as
// tables without columns or indexes.
TEST_F(OdbcBulkReadTest, TheSchemaReachesEveryCaseOfTheDescription) {
  auto connection = Open();
  // The result is not needed. The call is made so that the entries described below have been
  // listed first, unlike in the test of unlisted entries.
  Entries(*connection);
  const TableDescription every = connection->DescribeTable("odbc_bulk.every_type");
  // The lambda returns a reference into the table it is given. Where that table is a temporary, as
  // for old_style below, the reference holds only to the end of the full expression, so the flag
  // must be read at once. A missing name throws, which fails the test and leaves no reference to
  // nothing.
  const auto index = [&](const TableDescription& table, const std::string& name) -> const IndexDescription& {
    for (const IndexDescription& i : table.indexes)
      if (i.name == name) return i;
    throw Error("no index " + name);
  };
  EXPECT_EQ(every.columns.size(), 40u);  // one of the 41 dropped
  // The key was declared without a name, so PostgreSQL calls its index after the table with
  // "_pkey" added. The description puts it in front of the other indexes.
  EXPECT_EQ(every.indexes.front().name, "every_type_pkey");
  EXPECT_TRUE(every.indexes.front().primary);
  EXPECT_EQ(every.indexes.front().keys.size(), 2u);
  EXPECT_TRUE(index(every, "every_type_unique").unique);
  // Only c_varchar is DESC in this index and c_char is ascending; one descending key is enough to
  // set the flag for the whole index.
  EXPECT_TRUE(index(every, "every_type_unique").descending);
  EXPECT_TRUE(index(every, "every_type_expression").expression);
  // Once one key is an expression, keyExpression holds all the keys joined by ";", the plain
  // column c_int8 included.
  EXPECT_EQ(index(every, "every_type_expression").keyExpression, "lower(c_text);c_int8");
  EXPECT_FALSE(index(every, "every_type_partial").unique);

  const TableDescription line = connection->DescribeTable("odbc_bulk.Order Line");
  ASSERT_EQ(line.indexes.size(), 1u);
  EXPECT_EQ(line.indexes[0].name, "order_line_key");
  EXPECT_TRUE(line.indexes[0].primary);
  // A position is the column's place in the table, while the order of keys is that of the key.
  // LineNo is column 1 and OrderID column 2, and the key is (OrderID, LineNo), so the positions
  // read 2, 1.
  EXPECT_EQ(line.indexes[0].keys[0].position, 2);
  EXPECT_EQ(line.indexes[0].keys[1].position, 1);

  // Column a is NOT NULL and unique, which could pass for a key, but without a declared key or a
  // "_pkey" name neither index may count as primary.
  for (const IndexDescription& i : connection->DescribeTable("odbc_bulk.uniques_only").indexes)
    EXPECT_FALSE(i.primary) << i.name;
  EXPECT_TRUE(connection->DescribeTable("odbc_bulk.no_index").indexes.empty());
  EXPECT_TRUE(connection->DescribeTable("odbc_bulk.no_columns").columns.empty());
  EXPECT_TRUE(index(connection->DescribeTable("odbc_bulk.old_style"), "old_style_pkey").primary);
  // The borrowed key names no column of the borrower: described from the key alone.
  const TableDescription borrower = connection->DescribeTable("odbc_bulk.borrower");
  // The table has the single column n, while the index is on o and m of lender. Keys that match no
  // column turn the description into an expression index.
  ASSERT_EQ(borrower.indexes.size(), 1u);
  EXPECT_EQ(borrower.indexes[0].name, "borrower_pkey");
  EXPECT_TRUE(borrower.indexes[0].primary);
  EXPECT_TRUE(borrower.indexes[0].expression);
}

TEST_F(OdbcBulkReadTest, TablesAcrossSchemasAndUnlistedEntriesArePrefetchedToo) {
  auto connection = Open();
  // Never listed: identities come from splitting the entries.
  const std::vector<std::string> entries = {"odbc_bulk.Mixed_%Name", "odbc_bulk.Mixed%_Name", "odbc_bulk.lender"};
  connection->Prefetch(entries);
  for (const std::string& entry : entries) EXPECT_NE(connection->PrefetchedRows(entry), nullptr) << entry;
  // Read as a pattern, either of the two Mixed names matches the other as well, since "_" and "%"
  // each match the other's character. The tables have two columns and one, so rows mixed up
  // between them would change these counts.
  EXPECT_EQ(connection->DescribeTable(entries[0]).columns.size(), 2u);
  EXPECT_EQ(connection->DescribeTable(entries[1]).columns.size(), 1u);
  // An entry without a schema is left to the driver's own rules.
  connection->Prefetch({"every_type"});
  EXPECT_EQ(connection->PrefetchedRows("every_type"), nullptr);
}

TEST_F(OdbcBulkReadTest, EnableBcdAppliesToPrefetchedTables) {
  auto connection = Open(true);
  // The table is prefetched and checked before it is described, so the setting is seen to act on
  // rows that came from the bulk read.
  connection->Prefetch({"odbc_bulk.no_index"});
  ASSERT_NE(connection->PrefetchedRows("odbc_bulk.no_index"), nullptr);
  const TableDescription table = connection->DescribeTable("odbc_bulk.no_index");
  ASSERT_EQ(table.columns.size(), 2u);
  // Column y is numeric(38,10): with BCD enabled it becomes a BCD column whose units1 is the
  // precision, 38, and units2 the scale, 10.
  EXPECT_EQ(table.columns[1].kind, ColumnKind::BCD);
  EXPECT_EQ(table.columns[1].units1, 38);
  EXPECT_EQ(table.columns[1].units2, 10);
}

}  // namespace
}  // namespace quillet
