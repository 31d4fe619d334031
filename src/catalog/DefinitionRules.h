// The rules that turn a driver's description of a table into field and index
// records.
#pragma once

#include "catalog/Definitions.h"
#include "engine/Description.h"

#include <string_view>

namespace quillet {

// Builds the field records of a table from its column descriptions, in column
// order: one record per column of a kind the catalog knows, names made unique
// without regard to case by "%s_%d". Throws TableError "Invalid field size",
// naming the column, when a size lies outside its type's limits.
TFieldDefs LoadFieldDefs(const TableDescription& table);

// Builds the index records from the index descriptions, naming each key
// column by the field record that carries its position. Throws TableError
// "Duplicate index name '%s'" on a second index of the same name.
TIndexDefs LoadIndexDefs(const TableDescription& table, const TFieldDefs& fields);

// Field records first, index records second, as one table load gives them.
TableDefinitions LoadDefinitions(const TableDescription& table);

}  // namespace quillet
