// Reading the catalog rows of many SQL Server tables at once, from the sys
// catalog views, in a fixed number of statements whatever the number of
// tables. The rows are those SQL Server's ODBC driver gives through
// SQLColumns, SQLStatistics and SQLPrimaryKeys, except where the catalog
// views know more than those functions tell:
// - an alias type is described by its base system type;
// - computed columns, a system-versioned table's period columns, and every
//   column of its history table are marked as made by the server (as
//   ServerColumn::generation), so that they get no field record;
// - rowversion (timestamp) columns are the binary "timestamp" that the type
//   rules leave out.
#pragma once

#include "engine/OdbcCatalog.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quillet::odbc {

// The columns of the catalog views that only newer servers have (SQL Server
// 2016 added them with system-versioned tables).
struct SqlServerCatalogColumns {
  bool generatedAlwaysType = false;  // sys.columns.generated_always_type
  bool temporalType = false;         // sys.tables.temporal_type and history_table_id
};

// The statement that tells which of those columns the server has: the
// names of sys.columns' and sys.tables' columns among them, from
// sys.all_columns, one row a column found.
std::string SqlServerProbeStatement();

// The statements of the bulk read for a server that has the columns given,
// in the order they are sent: types, tables, columns, index keys.
std::vector<std::string> SqlServerReadStatements(const SqlServerCatalogColumns& has);

// Which of the optional columns the server behind the connection has.
// Throws Error when the probe fails.
SqlServerCatalogColumns ProbeSqlServerCatalog(const Handle& connection);

// (schema, table) → rows, for the tables asked for that sys.tables holds as
// user tables; a table it does not hold is left out, so that its one-table
// read reports it. Five statements in all. Throws Error with the driver's
// message when one fails (a login without the right to see the catalog):
// the caller then reads table by table.
std::map<std::pair<std::string, std::string>, CatalogRows> ReadSqlServerCatalog(
    const Handle& connection, const std::vector<TableIdentity>& tables);

// How the rows mark the columns the server fills (ServerColumn::generation).
inline constexpr const char* kComputedColumn = "computed";
inline constexpr const char* kPeriodStartColumn = "generated always as row start";
inline constexpr const char* kPeriodEndColumn = "generated always as row end";
inline constexpr const char* kGeneratedAlwaysColumn = "generated always";
// Followed by the owner and name of the table whose history it is.
inline constexpr const char* kHistoryColumn = "written by the server as the history of ";

}  // namespace quillet::odbc
