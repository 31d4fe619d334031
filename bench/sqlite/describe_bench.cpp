// Loads the definitions of every table of a SQLite database through the
// SQLite driver, as a generation run of all tables does, and prints how long
// opening, listing and loading took.
//
//   sqlite_describe_bench DATABASE [ROUNDS] [--alone]
//
// --alone reads each table by itself, without announcing the run's tables.
#include "catalog/Catalog.h"
#include "engine/SqliteDriver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATABASE [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 1;
  const bool alone = argc > 3 && std::string(argv[3]) == "--alone";
  quillet::AliasDefinition alias;
  alias.name = "Bench";
  alias.driver = "SQLite";
  alias.database = argv[1];
  try {
    for (int round = 0; round < rounds; ++round) {
      const Clock::time_point start = Clock::now();
      const std::unique_ptr<quillet::Connection> connection = quillet::OpenSqlite(alias);
      const Clock::time_point opened = Clock::now();
      std::vector<std::string> tables;
      quillet::GetTableNames(*connection, "*.*", true, false, tables);
      const Clock::time_point listed = Clock::now();
      if (!alone) connection->Prefetch(tables);
      std::size_t fields = 0, indexes = 0;
      for (const std::string& table : tables) {
        const quillet::TableDefinitions definitions = quillet::LoadTable(*connection, table);
        fields += definitions.FieldDefs.size();
        indexes += definitions.IndexDefs.size();
      }
      const Clock::time_point loaded = Clock::now();
      const double total = Seconds(start, loaded);
      std::printf("%zu tables, %zu fields, %zu indexes: open %.3f s, list %.3f s, load %.3f s, total %.3f s, "
                  "%.0f tables/s\n",
                  tables.size(), fields, indexes, Seconds(start, opened), Seconds(opened, listed),
                  Seconds(listed, loaded), total, static_cast<double>(tables.size()) / total);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
