// Reading the catalog rows of many PostgreSQL tables at once. Per table, the
// ODBC catalog functions of psqlODBC cost a few round trips and milliseconds;
// two plain queries on pg_catalog read every table's columns and indexes in
// one go, and the rows are made to be exactly those the catalog functions
// would report.
#pragma once

#include "engine/OdbcCatalog.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quillet::odbc {

// (schema, table) → rows, for the tables asked for that the catalog holds;
// a table the catalog does not hold is left out, so that its one-table read
// reports it. Column types are taken from SQLColumns, once for each
// distinct column type, and the result is checked against the catalog
// functions on a few sample tables. Throws Error when a query fails or a
// check disagrees: the caller then reads table by table.
std::map<std::pair<std::string, std::string>, CatalogRows> ReadPostgresCatalog(
    const Handle& connection, const NameArguments& names, const std::vector<TableIdentity>& tables);

}  // namespace quillet::odbc
