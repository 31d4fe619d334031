// The parameter type text of a field: "varchar(40)", "numeric(28,4)", "int".
#pragma once

#include "catalog/Definitions.h"

#include <array>
#include <string>
#include <string_view>

namespace quillet {

// The type name of each field type, indexed by its ordinal.
extern const std::array<std::string_view, kFieldTypeCount> SqlTypeNames;

// The type text that follows a parameter's name in its declaration.
// "numeric" always gets "(28,4)"; any other name gets "(Size)" or
// "(Size,Precision)" when Size is above 0. Never fails.
std::string FieldTypeText(const TFieldDef& field);

}  // namespace quillet
