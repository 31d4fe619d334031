// Catalog tests every driver must pass on the shared schema. A driver's test
// file includes this header once and instantiates the suite with the
// backends it can run:
//
//   INSTANTIATE_TEST_SUITE_P(Sqlite, SharedCatalogTest, ::testing::Values(SqliteBackend()),
//                            shared_schema::BackendName);
#pragma once

#include "SharedSchema.h"
#include "catalog/Catalog.h"
#include "common/Error.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillet::shared_schema {

struct CatalogBackend {
  std::string name;  // a test-name suffix: letters, digits and "_"
  // Makes a fresh database from the statements and opens a connection on it.
  std::function<std::unique_ptr<Connection>(const std::vector<std::string>& statements, bool enableBCD)> open;
  // Runs one statement on the database last made, through another connection.
  std::function<void(const std::string& sql)> execute;
  // The table list entry the driver gives the table of that name.
  std::function<std::string(const std::string& table)> entry;
  // Why the backend cannot run on this machine (no server), or empty; unset
  // for a backend that always runs. Checked when each test starts, so that a
  // test is reported skipped with the reason rather than left out.
  std::function<std::string()> unavailable;
};

inline std::string BackendName(const ::testing::TestParamInfo<CatalogBackend>& info) { return info.param.name; }

class SharedCatalogTest : public ::testing::TestWithParam<CatalogBackend> {
 protected:
  void SetUp() override {
    if (!GetParam().unavailable) return;
    if (const std::string why = GetParam().unavailable(); !why.empty()) GTEST_SKIP() << why;
  }
  std::unique_ptr<Connection> Open(bool enableBCD = false) { return GetParam().open(Statements(), enableBCD); }
  std::string EntryFor(const std::string& table) { return GetParam().entry(table); }
};

TEST_P(SharedCatalogTest, ListsEveryTableOfTheSchema) {
  std::unique_ptr<Connection> connection = Open();
  std::vector<std::string> list{"left over"};
  GetTableNames(*connection, "*.*", true, false, list);
  std::vector<std::string> want;
  for (const ExpectedTable& table : ExpectedTables()) want.push_back(EntryFor(table.name));
  std::sort(list.begin(), list.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(list, want);
}

TEST_P(SharedCatalogTest, EachTableGivesItsFieldAndIndexRecords) {
  std::unique_ptr<Connection> connection = Open();
  std::vector<std::string> list;
  GetTableNames(*connection, "*.*", true, false, list);
  for (const ExpectedTable& table : ExpectedTables()) ExpectRecords(LoadTable(*connection, EntryFor(table.name)), table);
}

TEST_P(SharedCatalogTest, EnableBcdDescribesDecimalsAsBcd) {
  std::unique_ptr<Connection> connection = Open(true);
  for (const ExpectedTable& table : ExpectedTables(true)) ExpectRecords(LoadTable(*connection, EntryFor(table.name)), table);
}

TEST_P(SharedCatalogTest, AnEntryNeverListedIsReadAsWell) {
  std::unique_ptr<Connection> connection = Open();
  const ExpectedTable customer = ExpectedTables()[0];
  ExpectRecords(LoadTable(*connection, EntryFor(customer.name)), customer);
}

TEST_P(SharedCatalogTest, ATableDroppedAfterListingFailsItsLoad) {
  std::unique_ptr<Connection> connection = Open();
  std::vector<std::string> list;
  GetTableNames(*connection, "*.*", true, false, list);
  GetParam().execute(R"(DROP TABLE "AuditLog")");
  EXPECT_THROW(LoadTable(*connection, EntryFor("AuditLog")), Error);
  // The connection stays usable for the tables that remain.
  ExpectRecords(LoadTable(*connection, EntryFor("Customer")), ExpectedTables()[0]);
}

// What one load gives: the records, or the error's message.
inline std::string LoadOutcome(Connection& connection, const std::string& entry) {
  try {
    const TableDefinitions table = LoadTable(connection, entry);
    std::string text;
    for (const std::string& line : Describe(table.FieldDefs)) text += line + "\n";
    for (const TIndexDef& index : table.IndexDefs)
      text += index.Name + " [" + FieldsText(index) + "|" + index.Expression + "] " + std::to_string(index.Options) + "\n";
    return text;
  } catch (const Error& e) {
    return std::string("error: ") + e.what();
  }
}

TEST_P(SharedCatalogTest, PrefetchedTablesLoadAsEachAloneWouldErrorsIncluded) {
  std::vector<std::string> entries;
  for (const ExpectedTable& table : ExpectedTables()) entries.push_back(EntryFor(table.name));
  entries.insert(entries.begin() + 2, EntryFor("NoSuchTable"));
  std::vector<std::string> alone;
  {
    std::unique_ptr<Connection> connection = Open();
    for (const std::string& entry : entries) alone.push_back(LoadOutcome(*connection, entry));
  }
  ASSERT_EQ(alone[2].rfind("error: ", 0), 0u);

  std::unique_ptr<Connection> connection = Open();
  std::vector<std::string> list;
  GetTableNames(*connection, "*.*", true, false, list);
  connection->Prefetch(entries);
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(LoadOutcome(*connection, entries[i]), alone[i]) << entries[i];
}

TEST_P(SharedCatalogTest, AnEntryNamingNoTableFails) {
  std::unique_ptr<Connection> connection = Open();
  EXPECT_THROW(LoadTable(*connection, EntryFor("NoSuchTable")), Error);
  EXPECT_THROW(LoadTable(*connection, ""), Error);
}

}  // namespace quillet::shared_schema
