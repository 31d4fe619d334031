// One generation run: the blocks of the chosen tables, in the given order.
#pragma once

#include "catalog/Definitions.h"
#include "engine/Engine.h"
#include "generator/ProcedureOptions.h"

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// Receives each table's complete block, with the entry and the records it
// was built from.
using BlockSink =
    std::function<void(const std::string& entry, const TableDefinitions& table, std::string_view block)>;

// Loads each table afresh and hands its block to sink, in order. The first
// table that fails to load ends the run with its error; every block before it
// has been handed on, and nothing of the failing table. A stop requested
// through stop ends the run quietly before the next table: the table in
// hand is finished first.
void GenerateScript(Connection& connection, const std::vector<std::string>& entries,
                    const ProcedureOptions& options, std::string_view groupName, const BlockSink& sink,
                    std::stop_token stop = {});

}  // namespace quillet
