// Loads the definitions of every table of an ODBC data source through the
// ODBC driver, as a generation run of all tables does, and prints how long
// connecting, listing, the bulk read and loading took.
//
//   odbc_describe_bench DSN USER [--alone | --sqlserver] [--limit N]
//
// The password comes from the environment variable QUILLET_PASSWORD.
// --alone reads each table by itself through the catalog functions, without
// announcing the run's tables; --sqlserver reads them with SQL Server's
// bulk reader, from a double of its catalog views in the same database
// (make_sqlserver_double.sql), whatever server the DSN names; --limit loads
// only the first N tables.
#include "catalog/Catalog.h"
#include "catalog/DefinitionRules.h"
#include "engine/OdbcConnection.h"
#include "engine/OdbcDriver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DSN USER [--alone | --sqlserver] [--limit N]\n", argv[0]);
    return 2;
  }
  bool alone = false, sqlServer = false;
  std::size_t limit = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--alone") alone = true;
    else if (arg == "--sqlserver") sqlServer = true;
    else if (arg == "--limit" && i + 1 < argc) limit = std::strtoul(argv[++i], nullptr, 10);
  }
  quillet::AliasDefinition alias;
  alias.name = argv[1];
  alias.driver = "ODBC";
  alias.dsn = argv[1];
  const char* password = std::getenv("QUILLET_PASSWORD");
  try {
    const Clock::time_point start = Clock::now();
    const std::unique_ptr<quillet::Connection> connection = quillet::OpenOdbc(alias, argv[2], password ? password : "");
    const Clock::time_point connected = Clock::now();
    std::vector<std::string> tables;
    quillet::GetTableNames(*connection, "*.*", true, false, tables);
    if (limit != 0 && tables.size() > limit) tables.resize(limit);
    const Clock::time_point listed = Clock::now();
    quillet::odbc::BulkRead sqlServerRows;
    auto* odbc = dynamic_cast<quillet::odbc::OdbcConnection*>(connection.get());
    if (sqlServer) {
      if (!odbc) throw std::runtime_error("not an ODBC connection");
      std::vector<std::pair<std::string, quillet::odbc::TableIdentity>> entries;
      for (const std::string& table : tables) entries.emplace_back(table, odbc->IdentityOf(table));
      sqlServerRows = quillet::odbc::ReadInBulk(odbc->Native(), quillet::odbc::BulkCatalog::SqlServer, odbc->Names(),
                                                entries);
      // The double's own tables (schema sys) are listed too, but the
      // double does not describe them: the tables read are those it does.
      if (sqlServerRows.rows.empty()) throw std::runtime_error("the SQL Server reader read no table " + sqlServerRows.note);
      std::erase_if(tables, [&](const std::string& table) { return sqlServerRows.rows.count(table) == 0; });
    } else if (!alone) {
      connection->Prefetch(tables);
    }
    const Clock::time_point prefetched = Clock::now();
    std::size_t fields = 0, indexes = 0;
    for (const std::string& table : tables) {
      quillet::TableDefinitions definitions;
      if (sqlServer) {
        quillet::TableDescription description = quillet::odbc::DescribeRows(sqlServerRows.rows.at(table), false);
        const quillet::odbc::TableIdentity identity = odbc->IdentityOf(table);
        description.owner = identity.schema.value_or("");
        description.table = identity.table;
        definitions = quillet::LoadDefinitions(description);
      } else {
        definitions = quillet::LoadTable(*connection, table);
      }
      fields += definitions.FieldDefs.size();
      indexes += definitions.IndexDefs.size();
    }
    const Clock::time_point loaded = Clock::now();
    std::printf("%zu tables, %zu fields, %zu indexes%s\n", tables.size(), fields, indexes,
                alone ? " (each table alone)" : sqlServer ? " (SQL Server's bulk reader)" : "");
    std::printf("connect %.3f s, list %.3f s, bulk read %.3f s, load %.3f s, total %.3f s\n",
                Seconds(start, connected), Seconds(connected, listed), Seconds(listed, prefetched),
                Seconds(prefetched, loaded), Seconds(start, loaded));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
