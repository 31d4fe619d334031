#include "generator/TypeText.h"

#include "common/Text.h"

namespace quillet {

const std::array<std::string_view, kFieldTypeCount> SqlTypeNames = {
    "Unknown",   "varchar", "smallint", "int",     "smallint", "smallint",  "numeric",
    "money",     "BCD",     "date",     "time",    "datetime", "binary",    "varbinary",
    "AutoInc",   "image",   "text",     "image",   "image",    "image",     "image",
    "varbinary", "Cursor",  "nvarchar", "bigint",  "uniqueidentifier", "ntext",
};

std::string FieldTypeText(const TFieldDef& field) {
  const std::string_view name = SqlTypeNames[static_cast<std::size_t>(field.DataType)];
  std::string text(name);
  if (name == "numeric") return text + "(28,4)";
  // A zero Size with a positive Precision (a BCD field without decimal
  // places) keeps both numbers in parentheses, "BCD(0,10)", so that the
  // text never loses the precision and stays one token.
  if (field.Size > 0 || field.Precision > 0) {
    text += '(';
    text += std::to_string(field.Size);
    if (field.Precision > 0) {
      text += ',';
      text += std::to_string(field.Precision);
    }
    text += ')';
  }
  return text;
}

bool HasDecimalPrecision(const TFieldDef& field) {
  return (field.DataType == TFieldType::ftFloat || field.DataType == TFieldType::ftBCD) && field.DecimalPrecision > 0;
}

std::string DecimalTypeText(const TFieldDef& field) {
  return "numeric(" + std::to_string(field.DecimalPrecision) + "," + std::to_string(field.DecimalScale) + ")";
}

std::string ParameterTypeText(const TFieldDef& field, const ProcedureOptions& options) {
  if (!options.ExactDecimals || !HasDecimalPrecision(field)) return FieldTypeText(field);
  return DecimalTypeText(field);
}

std::size_t ServerLengthLimit(std::string_view typeName) {
  for (const std::string_view bytes : {"varchar", "char", "varbinary", "binary"})
    if (EqualIgnoringAsciiCase(typeName, bytes)) return 8000;
  for (const std::string_view characters : {"nvarchar", "nchar"})
    if (EqualIgnoringAsciiCase(typeName, characters)) return 4000;
  return 0;
}

}  // namespace quillet
