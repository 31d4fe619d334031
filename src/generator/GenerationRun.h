// One generation run: the blocks of the chosen tables, in the given order,
// each with its findings.
#pragma once

#include "catalog/Definitions.h"
#include "engine/Engine.h"
#include "generator/Findings.h"
#include "generator/ProcedureOptions.h"

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// Receives each table's complete block, with the entry, the records it was
// built from and the table's findings. The block is empty when the findings
// say it cannot be written.
using BlockSink = std::function<void(const std::string& entry, const TableDefinitions& table,
                                     std::string_view block, const std::vector<Finding>& findings)>;

// Loads each table afresh and hands its block and findings to sink, in
// order. A table whose names cannot be written gets no block, only its
// findings, and the run goes on. A table whose procedures have the names of
// an earlier table's in this run gets that finding too. The first table that
// fails to load ends the run with its TableError; every block before it has
// been handed on, and nothing of the failing table. A group name that
// GroupNameProblem refuses ends the run before the first table with Error
// carrying that problem. A stop requested through stop ends the run quietly
// before the next table: the table in hand is finished first.
//
// With ReadAhead::Yes the tables are read on a thread of the run's own,
// ahead of the block in hand (TablesAhead): nothing else may read through
// the connection during the run. ReadAhead::No reads each table on the
// calling thread, just before its block: for a caller that runs the whole
// run on a thread of its own beside another busy one, where a third thread
// would contend for the cores and hold the tables read ahead besides. Sink
// is called on the calling thread either way.
enum class ReadAhead { Yes, No };
void GenerateScript(Connection& connection, const std::vector<std::string>& entries,
                    const ProcedureOptions& options, std::string_view groupName, const BlockSink& sink,
                    std::stop_token stop = {}, ReadAhead readAhead = ReadAhead::Yes);

}  // namespace quillet
