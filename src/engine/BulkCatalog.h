// Which server's own catalog the ODBC driver reads many tables from at once.
// The choice rests on the DBMS name alone, so that it is a plain function of
// what the driver reports.
#pragma once

#include <string_view>

namespace quillet::odbc {

enum class BulkCatalog {
  None,       // every table read through the ODBC catalog functions
  Postgres,   // pg_catalog
  SqlServer,  // the sys catalog views
};

// The bulk catalog for the DBMS name a driver reports (SQLGetInfo
// SQL_DBMS_NAME): "PostgreSQL" and "Microsoft SQL Server" exactly, as their
// drivers spell them; None for every other name, near misses included,
// since a wrong guess would send queries the server does not understand.
BulkCatalog BulkCatalogFor(std::string_view dbmsName);

}  // namespace quillet::odbc
