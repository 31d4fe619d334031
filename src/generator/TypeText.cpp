/*
 * Builds type text by appending to a string the caller owns; the functions that return a string
 * mostly wrap the appending ones. A parameter's type takes one of two paths: DecimalTypeText when
 * exact decimals are asked for and HasDecimalPrecision holds, else the name from SqlTypeNames with
 * the field's numbers after it.
 */
#include "generator/TypeText.h"

#include "common/Text.h"

#include <charconv>

namespace quillet {

// The position is the lookup key: moving a name here changes the type text of the fields with that
// ordinal.
const std::array<std::string_view, kFieldTypeCount> SqlTypeNames = {
    "Unknown",   "varchar", "smallint", "int",     "smallint", "smallint",  "numeric",
    "money",     "BCD",     "date",     "time",    "datetime", "binary",    "varbinary",
    "AutoInc",   "image",   "text",     "image",   "image",    "image",     "image",
    "varbinary", "Cursor",  "nvarchar", "bigint",  "uniqueidentifier", "ntext",
};

namespace {

void AppendNumber(std::string& text, std::int64_t number) {
  // The longest 64-bit number takes 20 characters with its sign, so 24 hold any of them. to_chars
  // writes no terminating null, hence the append up to end.
  std::array<char, 24> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
  text.append(digits.data(), end);
}

}  // namespace

void AppendFieldTypeText(std::string& text, const TFieldDef& field) {
  const std::string_view name = SqlTypeNames[static_cast<std::size_t>(field.DataType)];
  text += name;
  if (name == "numeric") {
    text += "(28,4)";
    return;
  }
  // A zero Size with a positive Precision (a BCD field without decimal
  // places) keeps both numbers in parentheses, "BCD(0,10)", so that the
  // text never loses the precision and stays one token.
  if (field.Size > 0 || field.Precision > 0) {
    text += '(';
    AppendNumber(text, field.Size);
    if (field.Precision > 0) {
      text += ',';
      AppendNumber(text, field.Precision);
    }
    text += ')';
  }
}

std::string FieldTypeText(const TFieldDef& field) {
  std::string text;
  AppendFieldTypeText(text, field);
  return text;
}

bool HasDecimalPrecision(const TFieldDef& field) {
  // A DecimalPrecision of 0 fails the test, and the parameter then falls back to the FieldTypeText
  // form.
  return (field.DataType == TFieldType::ftFloat || field.DataType == TFieldType::ftBCD) && field.DecimalPrecision > 0;
}

std::string DecimalTypeText(const TFieldDef& field) {
  return "numeric(" + std::to_string(field.DecimalPrecision) + "," + std::to_string(field.DecimalScale) + ")";
}

void AppendParameterTypeText(std::string& text, const TFieldDef& field, const ProcedureOptions& options) {
  if (!options.ExactDecimals || !HasDecimalPrecision(field)) AppendFieldTypeText(text, field);
  else text += DecimalTypeText(field);
}

std::string ParameterTypeText(const TFieldDef& field, const ProcedureOptions& options) {
  std::string text;
  AppendParameterTypeText(text, field, options);
  return text;
}

std::size_t ServerLengthLimit(std::string_view typeName) {
  // Whole names are compared, so "nvarchar" does not match "varchar" here and goes on to the 4000
  // below.
  for (const std::string_view bytes : {"varchar", "char", "varbinary", "binary"})
    if (EqualIgnoringAsciiCase(typeName, bytes)) return 8000;
  for (const std::string_view characters : {"nvarchar", "nchar"})
    if (EqualIgnoringAsciiCase(typeName, characters)) return 4000;
  return 0;
}

}  // namespace quillet
