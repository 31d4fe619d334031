// The ODBC driver's connection: table list entries through SQLTables, table
// descriptions through the catalog functions, and for PostgreSQL and SQL
// Server a bulk read of many tables from the server's own catalog.
#pragma once

#include "engine/BulkCatalog.h"
#include "engine/Engine.h"
#include "engine/OdbcCatalog.h"
#include "engine/OdbcSupport.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillet::odbc {

// What a bulk read gives: the rows of the tables it read, by table list
// entry, and what the user should be told about it.
struct BulkRead {
  std::map<std::string, CatalogRows> rows;
  std::string note;
};

// The rows of the tables of entries (entry, identity) read from the chosen
// catalog in bulk; a table the read did not find is left out. A failing
// read gives no rows: on SQL Server, where a login may lack the right to
// see the catalog views, with a note saying so; on PostgreSQL quietly,
// since there the read also fails when its own checks disagree. Never
// throws.
BulkRead ReadInBulk(const Handle& connection, BulkCatalog catalog, const NameArguments& names,
                    const std::vector<std::pair<std::string, TableIdentity>>& entries);

class OdbcConnection : public Connection {
 public:
  // Takes over a connected connection handle and its environment.
  OdbcConnection(Handle environment, Handle connection, bool enableBCD);

  std::vector<std::string> TableNames(bool systemTables) override;
  TableDescription DescribeTable(const std::string& entry) override;
  void Prefetch(const std::vector<std::string>& entries) override;
  std::string TakeNote() override;
  // The file of a file-based database behind the driver (SQLite's), else empty.
  std::string DatabaseFile() const override { return databaseFile_; }
  void Interrupt() override { InterruptStatements(connection_); }
  void Resume() override { ResumeStatements(connection_); }

  // The identity entry leads back to: as listed, else as its text reads.
  TableIdentity IdentityOf(const std::string& entry) const;

  // The table's rows read through the catalog functions, never from a bulk
  // read; read, when given, receives the identity the rows are of.
  CatalogRows ReadRows(const std::string& entry, TableIdentity* read = nullptr);

  // The rows the last Prefetch read for entry and DescribeTable has not
  // served yet, or null.
  const CatalogRows* PrefetchedRows(const std::string& entry) const;

  bool IsPostgres() const { return bulk_ == BulkCatalog::Postgres; }
  BulkCatalog Bulk() const { return bulk_; }
  const NameArguments& Names() const { return names_; }
  void SetNames(const NameArguments& names) { names_ = names; }
  const Handle& Native() const { return connection_; }

 private:
  Handle environment_;  // outlives connection_: declared first, destroyed last
  Handle connection_;
  bool enableBCD_;
  NameArguments names_;
  BulkCatalog bulk_ = BulkCatalog::None;
  std::optional<std::string> currentCatalog_;
  std::string databaseFile_;
  std::map<std::string, TableIdentity> listed_;
  std::map<std::string, CatalogRows> prefetched_;
  std::string note_;   // not yet taken
  bool noted_ = false; // a note was given on this connection: never again
};

}  // namespace quillet::odbc
