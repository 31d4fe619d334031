#include "generator/GenerationRun.h"

#include "catalog/Catalog.h"
#include "generator/ProcedureScript.h"

namespace quillet {

void GenerateScript(Connection& connection, const std::vector<std::string>& entries,
                    const ProcedureOptions& options, std::string_view groupName, const BlockSink& sink,
                    std::stop_token stop) {
  connection.Prefetch(entries);
  TextScript block;
  for (const std::string& entry : entries) {
    if (stop.stop_requested()) return;
    const TableDefinitions table = LoadTable(connection, entry);
    block.Text().clear();
    WriteProcedureBlock(block, entry, table, options, groupName);
    sink(entry, table, block.Text());
  }
}

}  // namespace quillet
