/*
 * Answers catalog queries by asking the engine or an open connection, then filters the names or
 * turns a table's description into definitions.
 */
#include "catalog/Catalog.h"

#include "catalog/DefinitionRules.h"
#include "common/Error.h"

#include <fnmatch.h>

namespace quillet {

void GetAliasNames(const Engine& engine, std::vector<std::string>& list) {
  list.clear();
  list = engine.AliasNames();
}

void GetTableNames(Connection& connection, std::string_view pattern, bool extensions, bool systemTables,
                   std::vector<std::string>& list) {
  (void)extensions;
  list.clear();
  const std::string glob(pattern);
  // As a plain glob, "*.*" demands a literal dot and would drop a table named Orders, hence the
  // separate test.
  for (std::string& entry : connection.TableNames(systemTables))
    if (glob == "*.*" || ::fnmatch(glob.c_str(), entry.c_str(), 0) == 0) list.push_back(std::move(entry));
}

TableDefinitions LoadTable(Connection& connection, const std::string& entry) {
  if (entry.empty()) throw TableError("Missing TableName property", entry);
  // A TableError from either call is rebuilt around entry, keeping its message and column; other
  // error types pass through untouched.
  try {
    return LoadDefinitions(connection.DescribeTable(entry));
  } catch (const TableError& e) {
    throw TableError(e.what(), entry, e.Column());
  }
}

}  // namespace quillet
