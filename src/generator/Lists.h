// The variable texts of a table's procedures: key fields, the column, value
// and assignment lists, the parameter declarations and the key condition.
// Plain functions of loaded definitions; none keeps state. Statements name
// each column by its own name (the field record's Column); parameters are
// made from the field records' names.
#pragma once

#include "catalog/Definitions.h"
#include "generator/ProcedureOptions.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

enum class ProcedureKind { pkInsert = 0, pkUpdate = 1, pkDelete = 2, pkSelect = 3 };

// Whether name is one of the names of list, ASCII letter case ignored.
// Names are compared whole and untrimmed.
bool NameInList(std::string_view name, const std::vector<std::string>& list);

// Whether name is in the Fields of any primary index of the table.
bool IsKeyField(const TableDefinitions& table, std::string_view name);

// The parameter of each field, in field order: ParameterName of its name,
// and where two would be the same (letter case aside, in any script) the
// later one gets the first free "_1", "_2"... so every parameter is its own.
std::vector<std::string> ParameterNames(const TableDefinitions& table);

// The texts every list of a table is made of, worked out once per table so
// that a block's lists, declarations and conditions share them: each
// field's column as statements name it (SqlIdentifier of its Column), its
// parameter (ParameterNames) and whether it is a key field (IsKeyField),
// all in field order.
struct ColumnTexts {
  std::vector<std::string> columns;
  std::vector<std::string> parameters;
  std::vector<bool> keys;
  std::string rowVersionParameter;  // RowVersionParameter of RowVersionColumn; empty without one
  bool suffixed = false;  // whether a parameter took a suffix to stay its own
  std::size_t bytes = 0;  // of every column and parameter text: what a list needs at most, separators aside
};
ColumnTexts TextsOfColumns(const TableDefinitions& table);

// The row version column that the concurrency check compares: the first of
// the table's undescribed columns that the server stamps; null when it has
// none.
const UndescribedColumn* RowVersionColumn(const TableDefinitions& table);

// The parameter of that column: made from its name as a field's is, and
// unlike each of the fields' parameters (letter case aside), else with the
// first free "_1", "_2"...
std::string RowVersionParameter(const UndescribedColumn& column, const std::vector<std::string>& parameters);

// The non-key fields as "A, B", "@A, @B" and "A = @A, B = @B".
std::string ColumnList(const TableDefinitions& table);
std::string ValueList(const TableDefinitions& table);
std::string SetList(const TableDefinitions& table);

// The same lists, declarations and condition from the table's texts made
// once by the caller.
std::string ColumnList(const ColumnTexts& texts);
std::string ValueList(const ColumnTexts& texts);
std::string SetList(const ColumnTexts& texts);
std::string SelectList(const ColumnTexts& texts);
std::string ParamList(const TableDefinitions& table, ProcedureKind kind, const ProcedureOptions& options,
                      const ColumnTexts& texts);
std::string WhereCondition(const TableDefinitions& table, const ColumnTexts& texts);

// Every field as "A, B", for the select list of the select procedure.
std::string SelectList(const TableDefinitions& table);

// The parameter declarations of one procedure, "  @Name type" entries joined
// by ",\r\n"; empty when nothing is declared. The select procedure declares
// the key fields alone, whatever the delete option says. With the
// concurrency check, the update and delete procedures of a table with a row
// version declare its parameter last, as binary(8).
std::string ParamList(const TableDefinitions& table, ProcedureKind kind, const ProcedureOptions& options);

// "A = @A and B = @B" for the key fields A and B, each naming its field's
// column and parameter (a key name that matches no field stands for both).
// An empty list is one empty term, " = @".
std::string KeyCondition(const TableDefinitions& table, const std::vector<std::string>& keyFields);

// The key condition of the last primary index, or "<no primary key>".
std::string WhereCondition(const TableDefinitions& table);

}  // namespace quillet
