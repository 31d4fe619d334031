// The parameter type text of a field: "varchar(40)", "numeric(28,4)", "int".
#pragma once

#include "catalog/Definitions.h"
#include "generator/ProcedureOptions.h"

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

// FieldTypeText appended to text: what a declaration list uses, so that a
// parameter costs no text of its own.
void AppendFieldTypeText(std::string& text, const TFieldDef& field);

// Whether the field is a decimal column whose declared precision and scale
// are known: what declaring decimals exactly can use.
bool HasDecimalPrecision(const TFieldDef& field);

// "numeric(precision,scale)" of a decimal field's declared precision.
std::string DecimalTypeText(const TFieldDef& field);

// The type text a procedure declares the field's parameter with: its
// FieldTypeText, or, when options ask for exact decimals and the field is a
// decimal of known precision, "numeric(precision,scale)".
std::string ParameterTypeText(const TFieldDef& field, const ProcedureOptions& options);
void AppendParameterTypeText(std::string& text, const TFieldDef& field, const ProcedureOptions& options);

// The greatest precision a decimal parameter may declare.
inline constexpr int kServerDecimalPrecisionLimit = 38;

// The greatest length the server accepts in parentheses after typeName:
// 8000 for varchar, char, varbinary and binary (bytes), 4000 for nvarchar
// and nchar (characters); 0 for a type that takes no length. Letter case
// counts as the server's type names do not: "VARCHAR" is varchar.
std::size_t ServerLengthLimit(std::string_view typeName);

}  // namespace quillet
