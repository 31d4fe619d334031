// What in a table's definitions will make the server reject its procedures,
// told in plain words before the user runs the script. The script itself is
// never changed by a finding.
#pragma once

#include "catalog/Definitions.h"
#include "generator/ProcedureOptions.h"

#include <string>
#include <vector>

namespace quillet {

enum class FindingKind {
  NoPrimaryKey,        // update, delete and select have no where condition
  EveryColumnIsKey,    // insert and update have empty lists
  ExpressionKey,       // the key condition has an empty term
  UnknownType,         // a type text the server does not know
  UndescribedColumn,   // a column left out of every procedure
  SharedParameter,     // two columns give the same parameter name
};

struct Finding {
  FindingKind kind;
  std::string table;   // the table list entry
  std::string column;  // empty when the finding is about the whole table
  std::string message;
};

// The findings of one table, in a fixed order: the table's own, then its
// columns' in column order. Empty for a table whose procedures will compile.
std::vector<Finding> FindProblems(const std::string& entry, const TableDefinitions& table,
                                  const ProcedureOptions& options);

// "1 table needs attention", "3 tables need attention".
std::string AttentionText(std::size_t tables);

}  // namespace quillet
