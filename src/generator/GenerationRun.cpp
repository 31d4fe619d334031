/*
 * Turns a list of table entries into procedure blocks, one at a time: load, make the column texts,
 * find problems, write, hand to the sink. The same texts serve the findings and the block, so the
 * two agree on parameter names. The record of procedure names lasts for one call, so clashes are
 * found within a run only.
 */
#include "generator/GenerationRun.h"

#include "catalog/Catalog.h"
#include "common/Error.h"
#include "generator/Names.h"
#include "generator/ProcedureScript.h"
#include "generator/TablesAhead.h"

#include <optional>

namespace quillet {

void GenerateScript(Connection& connection, const std::vector<std::string>& entries,
                    const ProcedureOptions& options, std::string_view groupName, const BlockSink& sink,
                    std::stop_token stop, ReadAhead readAhead) {
  // A grant to an empty group, or one whose name would break its line, is
  // never written: the callers refuse such a name where it is entered.
  if (const std::string problem = GroupNameProblem(groupName); !problem.empty()) throw Error(problem);
  connection.Prefetch(entries);
  std::optional<TablesAhead> ahead;
  if (readAhead == ReadAhead::Yes) ahead.emplace(connection, entries);
  TextScript block;
  RunProcedureNames written(options.IncludeSelect, options.SchemaProcedures);
  for (const std::string& entry : entries) {
    if (stop.stop_requested()) return;
    const std::optional<TableDefinitions> loaded = ahead ? ahead->Next(stop) : LoadTable(connection, entry);
    // Next can come back without a table; the run then ends quietly, as at the stop check above.
    if (!loaded) return;
    const TableDefinitions& table = *loaded;
    const ColumnTexts texts = TextsOfColumns(table);
    std::vector<Finding> findings = FindProblems(entry, table, texts, options);
    // One buffer serves the whole run, so a sink that keeps the text must copy it.
    block.Text().clear();
    if (BlockIsWritten(findings)) {
      WriteProcedureBlock(block, table, texts, options, groupName);
      // Only written blocks are recorded, as a skipped table replaces no procedures. The finding
      // comes after the writing and does not hold the block back.
      if (std::optional<Finding> same = written.Add(entry, ShortTableName(table), table.Owner))
        findings.push_back(std::move(*same));
    }
    sink(entry, table, block.Text(), findings);
  }
}

}  // namespace quillet
