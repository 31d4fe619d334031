// The program's view of the catalog: alias names, table list entries and one
// table's loaded definitions. Nothing here catches an error.
#pragma once

#include "catalog/Definitions.h"
#include "engine/Engine.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// Clears list, then adds every alias name of the engine in its order.
void GetAliasNames(const Engine& engine, std::vector<std::string>& list);

// Clears list, then adds the entries of the connection's tables whose names
// match pattern ("*.*" matches every table), in the server's order, without
// sorting or removing duplicates. No driver reports file extensions, so
// extensions changes nothing.
void GetTableNames(Connection& connection, std::string_view pattern, bool extensions, bool systemTables,
                   std::vector<std::string>& list);

// The field and index records of the table that entry names. Throws the
// driver's error, which names the table itself, or TableError naming entry
// (and the column where there is one) with the message unchanged: "Missing
// TableName property" for an empty entry, or the record rules' error.
TableDefinitions LoadTable(Connection& connection, const std::string& entry);

}  // namespace quillet
