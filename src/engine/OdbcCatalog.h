// One table's catalog rows as the ODBC catalog functions report them, and
// the description made from them. The rows are the common ground of the two
// ways the ODBC driver reads a table: per table through SQLColumns,
// SQLStatistics and SQLPrimaryKeys, or in bulk from a server's own catalog.
#pragma once

#include "engine/Description.h"
#include "engine/OdbcSupport.h"
#include "engine/TypeMapping.h"

#include <optional>
#include <string>
#include <vector>

namespace quillet::odbc {

// The identity a table list entry leads back to. An absent catalog or
// schema is passed to the catalog functions as a null pointer.
struct TableIdentity {
  std::optional<std::string> catalog;
  std::optional<std::string> schema;
  std::string table;
};

// One key column row of SQLStatistics (table statistics rows are left out).
struct StatisticsRow {
  std::string indexName;
  bool nonUnique = false;
  int ordinal = 0;         // ORDINAL_POSITION
  std::string columnName;  // a column's name, or an expression's text
  std::string ascOrDesc;   // "A", "D" or empty
};

// One row of SQLPrimaryKeys.
struct PrimaryKeyRow {
  std::string columnName;
  int keySeq = 0;
  std::string pkName;
};

struct CatalogRows {
  std::vector<ServerColumn> columns;        // SQLColumns, in column order
  std::vector<StatisticsRow> statistics;    // SQLStatistics, in its order
  std::vector<PrimaryKeyRow> primaryKey;    // SQLPrimaryKeys, in its order
};

bool operator==(const StatisticsRow& a, const StatisticsRow& b);
bool operator==(const PrimaryKeyRow& a, const PrimaryKeyRow& b);
bool SameColumn(const ServerColumn& a, const ServerColumn& b);
bool operator==(const CatalogRows& a, const CatalogRows& b);

// How name arguments reach the catalog functions: as identifiers
// (SQL_ATTR_METADATA_ID) when the driver supports them, else escaped with the
// driver's search-pattern escape where an argument is a pattern.
struct NameArguments {
  bool identifiers = false;
  std::string escape;  // SQL_SEARCH_PATTERN_ESCAPE, may be empty
};

// Reads the driver's name-argument support of an open connection.
NameArguments ProbeNameArguments(const Handle& connection);

// Reads one table's columns with SQLColumns. An absent schema becomes the
// schema of the first column reported.
std::vector<ServerColumn> ReadColumnRows(const Handle& connection, const NameArguments& names,
                                         TableIdentity& identity);

// Reads one table's rows with SQLColumns, SQLStatistics and SQLPrimaryKeys;
// on PostgreSQL (postgres set) also which columns the server makes the
// values of, from pg_catalog with the names bound as parameters. A table
// that has no columns and is not listed by SQLTables does not exist: Error
// "Table does not exist: <entry>". Driver failures throw the driver's
// message.
CatalogRows ReadCatalogRows(const Handle& connection, const NameArguments& names, const TableIdentity& identity,
                            const std::string& entry, bool postgres);

// The table's description: its columns through MapServerColumn, its indexes
// grouped from the statistics rows, the primary index found by the primary
// key's name, else by its columns, else described from the key alone. A
// column the server makes the value of gets no field, as SQLite's generated
// columns do, unless it is a primary key column, which the update and
// delete procedures find the row by (and the insert leaves out anyway).
TableDescription DescribeRows(const CatalogRows& rows, bool enableBCD);

}  // namespace quillet::odbc
