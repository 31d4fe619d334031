/*
 * Compares the reported name byte for byte, case included, so "postgresql" gives None.
 */
#include "engine/BulkCatalog.h"

namespace quillet::odbc {

BulkCatalog BulkCatalogFor(std::string_view dbmsName) {
  if (dbmsName == "PostgreSQL") return BulkCatalog::Postgres;
  if (dbmsName == "Microsoft SQL Server") return BulkCatalog::SqlServer;
  return BulkCatalog::None;
}

}  // namespace quillet::odbc
