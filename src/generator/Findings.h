// What in a table's definitions will make the server reject its procedures,
// or makes its block unsafe to write, told in plain words before the user
// runs the script. A finding never changes a block that is written.
#pragma once

#include "catalog/Definitions.h"
#include "generator/Lists.h"
#include "generator/ProcedureOptions.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

enum class FindingKind {
  NoPrimaryKey,        // update, delete and select have no where condition
  EveryColumnIsKey,    // insert and update have empty lists
  ExpressionKey,       // the key condition has an empty term
  UnknownType,         // a type text the server does not know
  UndescribedColumn,   // a column left out of every procedure
  SharedParameter,     // two columns give the same parameter name: the later gets another
  UnwritableName,      // a name with a control character: the block is not written
  TypeTooLong,         // a length beyond what the server accepts for its type
  LongIdentifier,      // a procedure, parameter or column name over 128 characters
  SameProcedureNames,  // an earlier table of the run has procedures of the same names
  RoundedDecimal,      // a decimal's parameter type rounds or overflows its values
};

struct Finding {
  FindingKind kind;
  std::string table;   // the table list entry, as the catalog gave it
  std::string column;  // empty when the finding is about the whole table
  std::string message; // names shown with their control characters made visible
};

// The longest identifier the server accepts, in characters.
inline constexpr std::size_t kServerIdentifierLimit = 128;

// The findings of the names a script cannot hold: the table's name (the
// short name the block writes) or a column's name that is empty, or holds a
// control character, where a line break would put text nobody generated on
// a line of its own ("go", then any statement). The options say which other
// names the block writes: the owner, for procedures in the table's own
// schema; the row version column, for the concurrency check. Empty when the
// block can be written.
std::vector<Finding> UnwritableNames(const std::string& entry, const TableDefinitions& table,
                                     const ProcedureOptions& options = {});

// The findings of one table, in a fixed order: the table's own, then its
// columns' in column order. When its names cannot be written, only those
// findings, since no block is written. Empty for a table whose procedures
// will compile.
std::vector<Finding> FindProblems(const std::string& entry, const TableDefinitions& table,
                                  const ProcedureOptions& options);

// The same with the table's column texts made by the caller (TextsOfColumns),
// who writes the block from them too.
std::vector<Finding> FindProblems(const std::string& entry, const TableDefinitions& table,
                                  const ColumnTexts& texts, const ProcedureOptions& options);

// Whether findings let the table's block be written.
bool BlockIsWritten(const std::vector<Finding>& findings);

// The procedure names of the blocks written so far in one run. The server
// keeps one procedure of a name in a schema, so of two tables whose short
// names differ only in their owner (other.thing, public.thing) or in letter
// case, the later block replaces the earlier table's procedures: always
// when every procedure goes to dbo, only within one owner when each goes to
// its table's own schema.
class RunProcedureNames {
 public:
  // withSelect: the blocks hold the select procedure too; inOwnSchema: each
  // table's procedures go to its own schema (dbo where it has no owner).
  explicit RunProcedureNames(bool withSelect = false, bool inOwnSchema = false)
      : withSelect_(withSelect), inOwnSchema_(inOwnSchema) {}

  // Records the procedure names of entry's block, named after shortName, in
  // owner's schema; the finding, for entry, when a table recorded earlier
  // has the same ones.
  std::optional<Finding> Add(const std::string& entry, const std::string& shortName, const std::string& owner = {});

 private:
  bool withSelect_;
  bool inOwnSchema_;
  // schema and short name, case-folded -> first entry
  std::map<std::pair<std::string, std::string>, std::string> owners_;
};

// "1 table needs attention", "3 tables need attention".
std::string AttentionText(std::size_t tables);

}  // namespace quillet
