// The variable texts of a table's procedures: key fields, the column, value
// and assignment lists, the parameter declarations and the key condition.
// Plain functions of loaded definitions; none keeps state.
#pragma once

#include "catalog/Definitions.h"
#include "generator/ProcedureOptions.h"

#include <string>
#include <string_view>

namespace quillet {

enum class ProcedureKind { pkInsert = 0, pkUpdate = 1, pkDelete = 2, pkSelect = 3 };

// Whether name is one of the ";"-separated names of list, ASCII letter case
// ignored. Pieces are compared whole and untrimmed.
bool NameInList(std::string_view name, std::string_view list);

// Whether name is in the Fields of any primary index of the table.
bool IsKeyField(const TableDefinitions& table, std::string_view name);

// The non-key fields as "A, B", "@A, @B" and "A = @A, B = @B".
std::string ColumnList(const TableDefinitions& table);
std::string ValueList(const TableDefinitions& table);
std::string SetList(const TableDefinitions& table);

// Every field as "A, B", for the select list of the select procedure.
std::string SelectList(const TableDefinitions& table);

// The parameter declarations of one procedure, "  @Name type" entries joined
// by ",\r\n"; empty when nothing is declared. The select procedure declares
// the key fields alone, whatever the delete option says.
std::string ParamList(const TableDefinitions& table, ProcedureKind kind, const ProcedureOptions& options);

// "A = @A and B = @B" for the list "A;B"; every piece counts, empty ones too.
std::string KeyCondition(std::string_view fieldList);

// The key condition of the last primary index, or "<no primary key>".
std::string WhereCondition(const TableDefinitions& table);

}  // namespace quillet
